#include "SecretServiceKeyring.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace hv {

namespace {

const SecretSchema& credentialSchema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        // The keyring shows it as the items' "xdg:schema".
        made.name = "org.hovra.Hovra.Credential";
        made.flags = SECRET_SCHEMA_NONE;
        const SecretSchemaAttribute attributes[] = {
            {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},     {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
            {"realm", SECRET_SCHEMA_ATTRIBUTE_STRING},    {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"method", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"proxy", SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},   {"default", SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},
        };
        for (size_t at = 0; at < std::size(attributes); ++at) made.attributes[at] = attributes[at];
        return made;
    }();
    return schema;
}

struct AttributesRelease {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, AttributesRelease>;

Attributes newAttributes() { return Attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)); }

void put(const Attributes& attributes, const char* name, const std::string& value) {
    g_hash_table_insert(attributes.get(), g_strdup(name), g_strdup(value.c_str()));
}

// How the Secret Service writes a boolean attribute.
const char* flagText(bool on) { return on ? "true" : "false"; }

// The attributes that tell one user's credential in one space.
Attributes identityOf(const URLProtectionSpace& space, const std::string& user) {
    Attributes attributes = newAttributes();
    put(attributes, "host", space.host());
    put(attributes, "port", std::to_string(space.port()));
    put(attributes, "realm", space.realm());
    put(attributes, "user", user);
    put(attributes, "protocol", space.protocol());
    put(attributes, "method", URLProtectionSpace::methodName(space.authenticationMethod()));
    put(attributes, "proxy", flagText(space.isProxy()));
    return attributes;
}

Attributes storedAttributes(const StoredCredential& stored, bool isDefault) {
    Attributes attributes = identityOf(stored.space, stored.credential.user());
    put(attributes, "default", flagText(isDefault));
    return attributes;
}

// The error's message; the error is freed.
std::string takeMessage(GError*& error) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return message;
}

std::string attribute(GHashTable* attributes, const char* name) {
    auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
    return value ? value : "";
}

std::optional<std::string> secretOf(SecretItem* item) {
    SecretValue* value = secret_item_get_secret(item);
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes, length);
    secret_value_unref(value);
    return secret;
}

// An item of the schema whose attributes make no credential is skipped.
std::optional<StoredCredential> credentialOf(SecretItem* item) {
    std::optional<std::string> password = secretOf(item);
    GHashTable* attributes = secret_item_get_attributes(item);
    std::string host = attribute(attributes, "host");
    std::string user = attribute(attributes, "user");
    int port = std::atoi(attribute(attributes, "port").c_str());
    std::optional<StoredCredential> stored;
    if (password && !host.empty() && !user.empty() && port > 0) {
        URLProtectionSpace space(host, port, attribute(attributes, "protocol"), attribute(attributes, "realm"),
                                 URLProtectionSpace::methodNamed(attribute(attributes, "method")),
                                 attribute(attributes, "proxy") == flagText(true));
        stored = StoredCredential{space, URLCredential(user, *password, URLCredential::Persistence::Permanent),
                                  attribute(attributes, "default") == flagText(true)};
    }
    g_hash_table_unref(attributes);
    return stored;
}

std::string labelOf(const StoredCredential& stored) {
    const URLProtectionSpace& space = stored.space;
    return "Hovra: " + stored.credential.user() + " at " + space.host() + ":" + std::to_string(space.port()) + " (" +
           space.realm() + ")";
}

// The error of a call on an item that is no longer there: GNOME Keyring
// answers as for an object it never had, other services name the item
// missing.
bool vanished(const GError* error) {
    return g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

// Removes every item with these attributes; none is no failure.
bool clear(SecretService* service, const Attributes& attributes, std::string& problem) {
    GError* error = nullptr;
    secret_service_clear_sync(service, &credentialSchema(), attributes.get(), nullptr, &error);
    if (!error) return true;
    problem = takeMessage(error);
    return false;
}

}  // namespace

std::unique_ptr<SecretServiceKeyring> SecretServiceKeyring::open(std::string& problem) {
    GError* error = nullptr;
    // Opening the session asks the service itself: where there is none, it fails here.
    SecretService* service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service) {
        problem = takeMessage(error);
        return nullptr;
    }
    return std::unique_ptr<SecretServiceKeyring>(new SecretServiceKeyring(service));
}

SecretServiceKeyring::~SecretServiceKeyring() { g_object_unref(service_); }

std::optional<SecretServiceKeyring::Contents> SecretServiceKeyring::load(std::string& problem) {
    Attributes all = newAttributes();
    auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    GList* items = nullptr;
    // The items found are read in a second call: one that another program
    // removed in between fails the whole read, and the next search no
    // longer finds it. An item it rewrites stays where it is.
    for (int attempt = 1;; ++attempt) {
        GError* error = nullptr;
        items = secret_service_search_sync(service_, &credentialSchema(), all.get(), flags, nullptr, &error);
        if (!error) break;
        if (!vanished(error) || attempt == kLoadAttempts) {
            problem = takeMessage(error);
            return std::nullopt;
        }
        g_clear_error(&error);
    }
    Contents contents;
    for (GList* at = items; at; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        if (secret_item_get_locked(item)) {
            contents.someLocked = true;
        } else if (std::optional<StoredCredential> stored = credentialOf(item)) {
            contents.credentials.push_back(*stored);
        }
    }
    g_list_free_full(items, g_object_unref);
    return contents;
}

bool SecretServiceKeyring::store(const StoredCredential& stored, std::string& problem) {
    const std::string& password = stored.credential.password();
    SecretValue* secret = secret_value_new(password.data(), gssize(password.size()), "text/plain");
    std::string label = labelOf(stored);
    GError* error = nullptr;
    bool kept = secret_service_store_sync(service_, &credentialSchema(), storedAttributes(stored, stored.isDefault).get(),
                                          SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &error);
    secret_value_unref(secret);
    if (!kept) {
        problem = takeMessage(error);
        return false;
    }
    // The same user's item that told the other default is another item: it goes.
    return clear(service_, storedAttributes(stored, !stored.isDefault), problem);
}

bool SecretServiceKeyring::remove(const URLProtectionSpace& space, const std::string& user, std::string& problem) {
    return clear(service_, identityOf(space, user), problem);
}

}  // namespace hv
