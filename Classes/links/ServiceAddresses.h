#pragma once

#include <string>
#include <string_view>

#include "Platform/Foundation/Registration.h"

namespace hv {

// The web services the program talks to, by role. Each address is the
// service's scheme and host (and a base path where the service has one),
// without a trailing slash; the callers add their paths and queries.
// The encyclopedia's host holds "{language}" where the language goes.
enum class ServiceRole {
    Shortener,     // the URL shortener's API
    Encyclopedia,  // the encyclopedia's mobile site
    WebSearch,     // the web search
    Lyrics,        // the web search the lyrics look-up uses
    Twitter,       // the Twitter API (its OAuth token and authorisation pages too)
    TwitterSearch, // the Twitter search and trends
    Facebook,      // the Facebook mobile site (its dialogs)
    FacebookGraph, // the Facebook Graph API
    FacebookRest,  // the Facebook REST API
    FacebookLogin, // the Facebook log-in host, whose cookies log-out deletes
};

// Where each service is: the built-in address, unless the environment
// names another (HOVRA_SERVICE_SHORTENER, HOVRA_SERVICE_ENCYCLOPEDIA,
// HOVRA_SERVICE_WEBSEARCH, HOVRA_SERVICE_LYRICS, HOVRA_SERVICE_TWITTER,
// HOVRA_SERVICE_TWITTERSEARCH, HOVRA_SERVICE_FACEBOOK, HOVRA_SERVICE_FACEBOOKGRAPH,
// HOVRA_SERVICE_FACEBOOKREST, HOVRA_SERVICE_FACEBOOKLOGIN) or an address was set from code, which wins.
// Tests point them at loopback. Any thread.
class ServiceAddresses {
public:
    static std::string address(ServiceRole role);
    // The encyclopedia's address for a language ("en", "de").
    static std::string encyclopediaAddress(std::string_view language);
    // The variable that overrides the role's address.
    static std::string environmentVariable(ServiceRole role);
    // Sets the role's address until the token goes.
    [[nodiscard]] static Registration setAddress(ServiceRole role, std::string address);
};

}  // namespace hv
