/*
 * Runs a gnome-keyring daemon on a private bus with a temporary home, and lets a test lock it,
 * freeze it and read its items. The constructor makes the home, the bus and the daemon in turn,
 * then waits for the service's name; the first step that fails leaves running_ false. lock()
 * speaks over connection_, while items() goes through libsecret's own connection. daemon_ holds a
 * pid only while there is a child to signal or reap.
 */
#include "PrivateKeyring.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Platform/Storage/FileSystem.h"
#include "tests/support/Patience.h"

namespace hv {

namespace {

constexpr const char* kPassword = "hovra-test-keyring";
constexpr const char* kServiceName = "org.freedesktop.secrets";
constexpr const char* kLoginCollection = "/org/freedesktop/secrets/collection/login";

// The test's environment with the daemon's home and folders, and no display
// where a prompt could show.
std::vector<std::string> daemonEnvironment(const std::string& home) {
    // Entries with these names are left out of the copy: "HOME=/x" is cut at its '=' to "HOME" and
    // dropped. The two display names get no new value below.
    const std::set<std::string> replaced = {"HOME",          "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                            "XDG_RUNTIME_DIR", "DISPLAY",     "WAYLAND_DISPLAY"};
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        std::string entry = *variable;
        if (!replaced.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (const char* folder : {"data", "config", "run"}) mkdir((home + "/" + folder).c_str(), 0700);
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_DATA_HOME=" + home + "/data");
    environment.push_back("XDG_CONFIG_HOME=" + home + "/config");
    environment.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    return environment;
}

// Copies by length, so a secret with zero bytes in it comes whole. An item whose secret was not
// loaded gives an empty string.
std::string itemSecret(SecretItem* item) {
    SecretValue* value = secret_item_get_secret(item);
    if (!value) return "";
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes, length);
    secret_value_unref(value);
    return secret;
}

std::map<std::string, std::string> itemAttributes(SecretItem* item) {
    std::map<std::string, std::string> attributes;
    GHashTable* table = secret_item_get_attributes(item);
    GHashTableIter at;
    gpointer name = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&at, table);
    while (g_hash_table_iter_next(&at, &name, &value))
        attributes.emplace(static_cast<const char*>(name), static_cast<const char*>(value));
    g_hash_table_unref(table);
    return attributes;
}

}  // namespace

PrivateKeyring::PrivateKeyring() {
    home_ = FileSystem::temporaryDirectory() + "/keyring-XXXXXX";
    if (!mkdtemp(home_.data())) return;
    bus_ = std::make_unique<PrivateSessionBus>();
    if (!bus_->isRunning()) return;
    startDaemon();
    // daemon_ is still -1 when the log, the pipe or the fork failed, and then there is nothing to
    // wait for.
    running_ = daemon_ > 0 && awaitService();
}

void PrivateKeyring::startDaemon() {
    // Made before the fork: the child of a process with threads may only
    // make calls that take no lock, and allocating takes one.
    std::vector<std::string> environment = daemonEnvironment(home_);
    // The pointers lead into environment's strings, so that vector must stay unchanged until the
    // exec.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int log = open((home_ + "/daemon.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int input[2];
    if (log < 0 || pipe(input) != 0) return;
    daemon_ = fork();
    if (daemon_ == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(input[0]);
        // The child's copy of the writing end has to go: with it open the daemon would never see
        // the end of its own input.
        close(input[1]);
        // In the foreground it stays this process, a child of the test.
        execvpe("gnome-keyring-daemon",
                std::array<char*, 5>{const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--unlock"),
                                     const_cast<char*>("--foreground"), const_cast<char*>("--components=secrets"),
                                     nullptr}
                    .data(),
                envp.data());
        // Reached only when the exec failed. _exit runs none of the test's exit handlers in the
        // child, and awaitService() sees the child end.
        _exit(127);
    }
    close(input[0]);
    close(log);
    // --unlock reads the password to its end: the login keyring is made
    // with it, or unlocked.
    if (daemon_ > 0 && write(input[1], kPassword, std::strlen(kPassword)) < 0) kill(daemon_, SIGTERM);
    close(input[1]);
}

bool PrivateKeyring::awaitService() {
    GError* error = nullptr;
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    // A connection of its own, not GLib's shared one, so the destructor can close it without
    // disturbing other users of the bus.
    connection_ = g_dbus_connection_new_for_address_sync(bus_->address().c_str(), flags, nullptr, nullptr, &error);
    g_clear_error(&error);
    if (!connection_) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience());
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG only looks. A daemon that has ended is reaped here, and -1 then keeps the
        // destructor and pause() from signalling a pid the kernel may have given to another
        // process.
        if (waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
            daemon_ = -1;
            return false;
        }
        // The question goes to the bus, not to the service, so it can be asked before the daemon
        // is there. A failed call counts as not owned and is repeated.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        // A gboolean, as "(b)" writes an int-sized value; a bool would be too small for it.
        gboolean owned = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (owned) return true;
        usleep(5000);
    }
    return false;
}

PrivateKeyring::~PrivateKeyring() {
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    if (daemon_ > 0) {
        // A stopped process does not act on SIGTERM until it continues, so without this waitpid
        // would hang after a pause().
        resume();
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
    bus_.reset();
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

std::string PrivateKeyring::daemonLog() const {
    std::ifstream in(home_ + "/daemon.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True means that the service replied; the reply's contents are not looked at. While the daemon is
// paused the call waits for D-Bus's default timeout and gives false.
bool PrivateKeyring::lock() {
    if (!connection_) return false;
    GVariantBuilder collections;
    g_variant_builder_init(&collections, G_VARIANT_TYPE("ao"));
    g_variant_builder_add(&collections, "o", kLoginCollection);
    GVariant* reply = g_dbus_connection_call_sync(connection_, kServiceName, "/org/freedesktop/secrets",
                                                  "org.freedesktop.Secret.Service", "Lock",
                                                  g_variant_new("(ao)", &collections), G_VARIANT_TYPE("(aoo)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

// The stopped process keeps its connection to the bus and so still owns the service's name: calls
// reach it and go unanswered, rather than failing at once.
void PrivateKeyring::pause() {
    if (daemon_ > 0) kill(daemon_, SIGSTOP);
}

void PrivateKeyring::resume() {
    if (daemon_ > 0) kill(daemon_, SIGCONT);
}

// Empty both when nothing matches and when the service could not be opened.
std::vector<PrivateKeyring::Item> PrivateKeyring::items(const std::string& schema) const {
    std::vector<Item> found;
    SecretService* service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
    if (!service) return found;
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    // The table has no free functions and only borrows its strings: schema outlives it.
    g_hash_table_insert(attributes, const_cast<char*>("xdg:schema"), const_cast<char*>(schema.c_str()));
    // SECRET_SEARCH_ALL asks for every match instead of the first, and the secrets are loaded in
    // the same call for itemSecret() to find. Unlocking is not asked for, so a locked item comes
    // with an empty secret.
    GList* items = secret_service_search_sync(service, nullptr, attributes,
                                              SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                              nullptr, nullptr);
    for (GList* at = items; at; at = at->next) {
        auto* item = static_cast<SecretItem*>(at->data);
        found.push_back({itemAttributes(item), itemSecret(item)});
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    return found;
}

}  // namespace hv
