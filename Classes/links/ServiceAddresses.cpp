/*
 * Resolves the base address of a web service from its role. An address set from code comes first,
 * then a non-empty environment variable, then the built-in text. The addresses set from code live
 * in one map shared by the whole process, and its mutex is held for each look-up, insertion and
 * removal. The environment is read anew on each call, so nothing has to be set up beforehand.
 */
#include "Classes/links/ServiceAddresses.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace hv {

namespace {

struct ServiceAddressesEntry {
    const char* variable;
    const char* builtIn;
};

ServiceAddressesEntry serviceAddressesEntry(ServiceRole role) {
    switch (role) {
    case ServiceRole::Shortener: return {"HOVRA_SERVICE_SHORTENER", "https://api-ssl.bitly.com"};
    case ServiceRole::Encyclopedia: return {"HOVRA_SERVICE_ENCYCLOPEDIA", "http://{language}.m.wikipedia.org"};
    case ServiceRole::WebSearch: return {"HOVRA_SERVICE_WEBSEARCH", "http://www.google.com"};
    case ServiceRole::Lyrics: return {"HOVRA_SERVICE_LYRICS", "http://www.google.com"};
    case ServiceRole::Twitter: return {"HOVRA_SERVICE_TWITTER", "https://api.twitter.com"};
    case ServiceRole::TwitterSearch: return {"HOVRA_SERVICE_TWITTERSEARCH", "http://search.twitter.com"};
    case ServiceRole::Facebook: return {"HOVRA_SERVICE_FACEBOOK", "https://m.facebook.com"};
    case ServiceRole::FacebookGraph: return {"HOVRA_SERVICE_FACEBOOKGRAPH", "https://graph.facebook.com"};
    case ServiceRole::FacebookRest: return {"HOVRA_SERVICE_FACEBOOKREST", "https://api.facebook.com"};
    case ServiceRole::FacebookLogin: return {"HOVRA_SERVICE_FACEBOOKLOGIN", "http://login.facebook.com"};
    }
    // Reached only by a value outside the enumeration. Empty strings rather than null pointers,
    // because callers build a std::string from them.
    return {"", ""};
}

// Addresses set from code, in front of the environment's.
struct ServiceAddressesOverrides {
    std::mutex mutex;
    std::map<ServiceRole, std::string> addresses;
};

ServiceAddressesOverrides& serviceAddressesOverrides() {
    static ServiceAddressesOverrides overrides;
    return overrides;
}

// Returns a copy, so the lock need not outlast the look-up.
std::optional<std::string> serviceAddressSetFromCode(ServiceRole role) {
    auto& overrides = serviceAddressesOverrides();
    std::lock_guard lock(overrides.mutex);
    auto found = overrides.addresses.find(role);
    if (found == overrides.addresses.end()) return std::nullopt;
    return found->second;
}

std::string withoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

}  // namespace

std::string ServiceAddresses::address(ServiceRole role) {
    // An empty address set from code still wins here, whereas an empty environment variable counts
    // as unset.
    if (auto set = serviceAddressSetFromCode(role)) return withoutTrailingSlash(*set);
    ServiceAddressesEntry entry = serviceAddressesEntry(role);
    const char* fromEnvironment = std::getenv(entry.variable);
    if (fromEnvironment && *fromEnvironment) return withoutTrailingSlash(fromEnvironment);
    return entry.builtIn;
}

std::string ServiceAddresses::encyclopediaAddress(std::string_view language) {
    static constexpr std::string_view placeholder = "{language}";
    std::string text = address(ServiceRole::Encyclopedia);
    size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), language);
    return text;
}

std::string ServiceAddresses::environmentVariable(ServiceRole role) { return serviceAddressesEntry(role).variable; }

// Setting a role again replaces its address. The returned token carries only the role and takes
// the lock itself when it removes the entry.
Registration ServiceAddresses::setAddress(ServiceRole role, std::string address) {
    auto& overrides = serviceAddressesOverrides();
    std::lock_guard lock(overrides.mutex);
    overrides.addresses[role] = std::move(address);
    return Registration([role] {
        auto& current = serviceAddressesOverrides();
        std::lock_guard relock(current.mutex);
        current.addresses.erase(role);
    });
}

}  // namespace hv
