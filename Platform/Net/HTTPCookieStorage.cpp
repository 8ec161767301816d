#include "HTTPCookieStorage.h"

#include <curl/curl.h>

#include <algorithm>
#include <limits>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TextScan.h"
#include "PublicSuffixList.h"
#include "SocketAddress.h"

namespace hv {

namespace {

HookSlot<HTTPCookieStorage::DeletionFollower>& cookieDeletionFollower() {
    static HookSlot<HTTPCookieStorage::DeletionFollower> follower;
    return follower;
}

// A Max-Age beyond any date the program could reach: about 30,000 years.
constexpr TimeInterval kLongestMaxAge = 1e12;

bool isNumericHost(const std::string& host) { return SocketAddress::fromNumericHost(host, 0).has_value(); }

// RFC 6265's domain match: the host itself or, for a host name (never an
// address), a host within the domain.
bool cookieDomainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return !isNumericHost(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool cookiePathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (!requestPath.starts_with(cookiePath)) return false;
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           requestPath[cookiePath.size()] == '/';
}

bool cookieSentTo(const HTTPCookieStorage::Cookie& cookie, const std::string& host) {
    return cookie.hostOnly ? cookie.domain == host : cookieDomainMatches(host, cookie.domain);
}

// The directory of the request's path, the default of a cookie set without Path.
std::string cookieDefaultPath(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// Max-Age's seconds: digits, perhaps after a "-"; anything else is no Max-Age.
std::optional<TimeInterval> cookieMaxAge(std::string_view text) {
    bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    TimeInterval seconds = 0;
    for (char digit : digits) seconds = std::min(seconds * 10 + (digit - '0'), kLongestMaxAge);
    return negative ? -seconds : seconds;
}

// An Expires date in any of the forms servers write (RFC 1123, RFC 850,
// asctime), as libcurl's own cookie engine reads them.
std::optional<TimeInterval> cookieExpiresDate(const std::string& text) {
    time_t date = curl_getdate(text.c_str(), nullptr);
    if (date == -1) return std::nullopt;
    return TimeInterval(date);
}

// The attributes of one Set-Cookie line; of one named twice, the last.
struct CookieAttributes {
    std::optional<TimeInterval> expires;
    std::optional<TimeInterval> maxAge;
    std::optional<std::string> domain;
    std::optional<std::string> path;
    bool secure = false;
};

CookieAttributes cookieAttributes(const std::vector<std::string>& parts) {
    CookieAttributes attributes;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view attribute = parts[i];
        size_t at = attribute.find('=');
        std::string name = lowercased(trimmedBlanks(attribute.substr(0, at)));
        std::string value(at == std::string_view::npos ? "" : trimmedBlanks(attribute.substr(at + 1)));
        if (name == "expires") {
            if (auto date = cookieExpiresDate(value)) attributes.expires = date;
        } else if (name == "max-age") {
            if (auto seconds = cookieMaxAge(value)) attributes.maxAge = seconds;
        } else if (name == "domain" && !value.empty()) {
            attributes.domain = lowercased(value.front() == '.' ? value.substr(1) : value);
        } else if (name == "path") {
            attributes.path = value;
        } else if (name == "secure") {
            attributes.secure = true;
        }
    }
    return attributes;
}

// Max-Age before Expires; none of them: the cookie lasts for the run.
std::optional<TimeInterval> cookieExpiry(const CookieAttributes& attributes) {
    if (attributes.maxAge) {
        if (*attributes.maxAge <= 0) return std::numeric_limits<TimeInterval>::lowest();
        return Clock::shared().date() + *attributes.maxAge;
    }
    return attributes.expires;
}

// The Domain a cookie from its host (cookie.domain) names: false when the
// host may not set it. A public suffix is no domain to share a cookie in:
// only a host that is one may name it, and the cookie stays its own.
bool takeCookieDomain(HTTPCookieStorage::Cookie& cookie, const std::string& domain) {
    if (PublicSuffixList::isPublicSuffix(domain)) return domain == cookie.domain;
    if (!cookieDomainMatches(cookie.domain, domain)) return false;
    cookie.domain = domain;
    cookie.hostOnly = false;
    return true;
}

// RFC 6265's storage model for one Set-Cookie line from the URL; nullopt
// for a line that is ignored whole.
std::optional<HTTPCookieStorage::Cookie> parsedCookie(const std::string& field, const URL& url) {
    std::vector<std::string> parts = componentsSeparatedBy(field, ";");
    std::string_view pair = trimmedBlanks(parts.front());
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    HTTPCookieStorage::Cookie cookie;
    cookie.name = trimmedBlanks(pair.substr(0, equals));
    cookie.value = trimmedBlanks(pair.substr(equals + 1));
    if (cookie.name.empty()) return std::nullopt;
    CookieAttributes attributes = cookieAttributes(parts);
    cookie.domain = lowercased(url.host());
    if (attributes.domain && !takeCookieDomain(cookie, *attributes.domain)) return std::nullopt;
    cookie.path = attributes.path && attributes.path->starts_with('/') ? *attributes.path : cookieDefaultPath(url.path());
    cookie.expires = cookieExpiry(attributes);
    // Only a secure page may set a cookie that only secure pages see.
    cookie.secureOnly = attributes.secure;
    if (cookie.secureOnly && url.scheme() != "https") return std::nullopt;
    return cookie;
}

}  // namespace

bool HTTPCookieStorage::Cookie::hasExpired() const { return expires && *expires <= Clock::shared().date(); }

HTTPCookieStorage& HTTPCookieStorage::shared() {
    static HTTPCookieStorage storage;
    return storage;
}

void HTTPCookieStorage::setCookiesFromResponse(const URLResponse& response) {
    for (const std::string& field : response.allHeaderFields().values("Set-Cookie"))
        if (auto cookie = parsedCookie(field, response.url())) store(std::move(*cookie));
}

// A cookie that arrives already expired replaces its namesake and goes
// with it: that is how a server deletes one.
void HTTPCookieStorage::store(Cookie cookie) {
    auto same = [&](const Cookie& held) {
        return held.name == cookie.name && held.domain == cookie.domain && held.path == cookie.path;
    };
    // A replaced cookie keeps its place: the order cookies were first set in.
    auto held = std::find_if(cookies_.begin(), cookies_.end(), same);
    if (held != cookies_.end()) {
        *held = std::move(cookie);
    } else {
        cookies_.push_back(std::move(cookie));
    }
    std::erase_if(cookies_, [](const Cookie& kept) { return kept.hasExpired(); });
}

std::vector<HTTPCookieStorage::Cookie> HTTPCookieStorage::cookies() const {
    std::vector<Cookie> live;
    std::copy_if(cookies_.begin(), cookies_.end(), std::back_inserter(live),
                 [](const Cookie& cookie) { return !cookie.hasExpired(); });
    return live;
}

std::vector<HTTPCookieStorage::Cookie> HTTPCookieStorage::cookiesForURL(const URL& url) const {
    std::vector<Cookie> sent;
    std::string host = lowercased(url.host());
    bool secure = url.scheme() == "https";
    for (const Cookie& cookie : cookies()) {
        if (cookieSentTo(cookie, host) && cookiePathMatches(url.path(), cookie.path) && (secure || !cookie.secureOnly))
            sent.push_back(cookie);
    }
    return sent;
}

std::optional<std::string> HTTPCookieStorage::cookieFieldForURL(const URL& url) const {
    std::string field;
    for (const Cookie& cookie : cookiesForURL(url)) field += (field.empty() ? "" : "; ") + cookie.name + "=" + cookie.value;
    if (field.empty()) return std::nullopt;
    return field;
}

void HTTPCookieStorage::deleteCookiesForHost(const std::string& host) {
    std::string lowered = lowercased(host);
    std::erase_if(cookies_, [&](const Cookie& cookie) { return cookieSentTo(cookie, lowered); });
    if (const auto& follower = cookieDeletionFollower().get()) follower(lowered);
}

Registration HTTPCookieStorage::setDeletionFollower(DeletionFollower follower) {
    return cookieDeletionFollower().install(std::move(follower));
}

}  // namespace hv
