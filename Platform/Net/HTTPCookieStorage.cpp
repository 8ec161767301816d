#include "HTTPCookieStorage.h"

#include <algorithm>

#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TextScan.h"

namespace hv {

namespace {

HookSlot<HTTPCookieStorage::DeletionFollower>& cookieDeletionFollower() {
    static HookSlot<HTTPCookieStorage::DeletionFollower> follower;
    return follower;
}

// RFC 6265's domain match: the host itself or a host within the domain.
bool cookieDomainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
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

std::optional<HTTPCookieStorage::Cookie> parsedCookie(const std::string& field, const URL& url) {
    std::vector<std::string> parts = componentsSeparatedBy(field, ";");
    std::string_view pair = trimmedBlanks(parts.front());
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    HTTPCookieStorage::Cookie cookie{std::string(trimmedBlanks(pair.substr(0, equals))),
                                     std::string(trimmedBlanks(pair.substr(equals + 1))), lowercased(url.host()),
                                     cookieDefaultPath(url.path()), true};
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view attribute = parts[i];
        size_t at = attribute.find('=');
        std::string name = lowercased(trimmedBlanks(attribute.substr(0, at)));
        std::string value(at == std::string_view::npos ? "" : trimmedBlanks(attribute.substr(at + 1)));
        if (name == "domain" && !value.empty()) {
            std::string domain = lowercased(value.front() == '.' ? value.substr(1) : value);
            if (!cookieDomainMatches(cookie.domain, domain)) return std::nullopt;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (name == "path" && value.starts_with('/')) {
            cookie.path = value;
        }
    }
    return cookie;
}

}  // namespace

HTTPCookieStorage& HTTPCookieStorage::shared() {
    static HTTPCookieStorage storage;
    return storage;
}

void HTTPCookieStorage::setCookiesFromResponse(const URLResponse& response) {
    for (const std::string& field : response.allHeaderFields().values("Set-Cookie"))
        if (auto cookie = parsedCookie(field, response.url())) store(std::move(*cookie));
}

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
}

std::vector<HTTPCookieStorage::Cookie> HTTPCookieStorage::cookiesForURL(const URL& url) const {
    std::vector<Cookie> sent;
    std::string host = lowercased(url.host());
    for (const Cookie& cookie : cookies_)
        if (cookieSentTo(cookie, host) && cookiePathMatches(url.path(), cookie.path)) sent.push_back(cookie);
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
