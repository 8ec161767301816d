#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Net/URL.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

// The shared cookie store (NSHTTPCookieStorage) of the headless web
// pages: what their responses set ("Set-Cookie": name, value, Domain,
// Path, Expires, Max-Age, Secure, by RFC 6265) goes back with their later
// requests to the hosts it matches until it expires on hv::Clock, in
// memory for the run. A Domain that is a public suffix ("com", "co.uk")
// is refused, as is a Secure cookie from a page that is not. The pages a
// shown window draws keep theirs in WebKit's cookie manager, which follows
// every deletion made here through the installed follower. Main thread only.
class HTTPCookieStorage {
public:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;  // lower case, without a leading "."
        std::string path;
        bool hostOnly = true;  // set without Domain: its own host only
        bool secureOnly = false;  // sent to https pages only
        // The wall-clock date (Clock::date()) it ends at; none: the run.
        std::optional<TimeInterval> expires;
        bool operator==(const Cookie&) const = default;
        bool hasExpired() const;
    };

    static HTTPCookieStorage& shared();

    // Takes every "Set-Cookie" of a response for the response's URL; a
    // Domain the URL's host is not within is refused, as browsers do. One
    // that has expired deletes the cookie it replaces.
    void setCookiesFromResponse(const URLResponse& response);
    // The cookies a request to the URL carries, and their "Cookie" field.
    std::vector<Cookie> cookiesForURL(const URL& url) const;
    std::optional<std::string> cookieFieldForURL(const URL& url) const;
    // Those that have not expired.
    std::vector<Cookie> cookies() const;

    // Deletes every cookie a request to the host would carry, here and in
    // the follower's store.
    void deleteCookiesForHost(const std::string& host);
    // Removes every cookie (tests).
    void clear() { cookies_.clear(); }

    using DeletionFollower = std::function<void(const std::string& host)>;
    [[nodiscard]] static Registration setDeletionFollower(DeletionFollower follower);

private:
    void store(Cookie cookie);

    std::vector<Cookie> cookies_;
};

}  // namespace hv
