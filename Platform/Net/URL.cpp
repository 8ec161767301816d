/*
 * Turns text into an immutable URL split into its components. Both create overloads lead to parse,
 * which first tries opaque for a scheme without a slash after it and otherwise has libcurl's URL
 * API resolve and split the text. The components are copied out of the curl handle, which is freed
 * on return. Any step that fails gives nullopt rather than a partly filled URL.
 */
#include "URL.h"

#include <algorithm>
#include <cctype>

#include <curl/curl.h>

#include <memory>

namespace hv {

namespace {

struct CurlUrlFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlFree>;

// curl allocates the text it returns, so it is copied and freed here. A component the URL lacks
// comes back as an error code and becomes nullopt, which lets callers choose their own default.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

}  // namespace

std::optional<URL> URL::create(std::string_view text) { return parse(text, nullptr); }

std::optional<URL> URL::create(std::string_view reference, const URL& base) { return parse(reference, &base); }

std::optional<URL> URL::opaque(std::string_view text) {
    size_t colon = text.find(':');
    // Needs a scheme before the colon and at least one character after it: ":x" and "about:" both
    // fail.
    if (colon == 0 || colon == std::string_view::npos || colon + 1 >= text.size()) return std::nullopt;
    // "host:9000" is a host and port without their scheme, no opaque URL.
    char next = text[colon + 1];
    if (next == '/' || std::isdigit(static_cast<unsigned char>(next))) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (char c : text.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    // Blanks and control characters are refused; the unsigned comparison lets bytes from 0x80 up,
    // as in UTF-8 text, pass.
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
    }
    URL url;
    url.text_ = std::string(text);
    url.scheme_ = std::string(text.substr(0, colon));
    std::transform(url.scheme_.begin(), url.scheme_.end(), url.scheme_.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return url;
}

std::optional<URL> URL::parse(std::string_view text, const URL* base) {
    // A scheme with no "//" after it names no host (about:, mailto:, a
    // page's "hovra:" links): the text stays as it is, a whole.
    if (auto whole = opaque(text)) return whole;
    CurlUrlHandle handle(curl_url());
    if (!handle) return std::nullopt;
    // Lets curl parse schemes it cannot transfer itself.
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
    if (base && curl_url_set(handle.get(), CURLUPART_URL, base->text_.c_str(), flags) != CURLUE_OK) return std::nullopt;
    // The text may hold a NUL byte; curl would stop there and take a
    // different URL than the caller's.
    std::string owned(text);
    if (owned.find('\0') != std::string::npos) return std::nullopt;
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), flags) != CURLUE_OK) return std::nullopt;

    URL url;
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    auto resolved = part(handle.get(), CURLUPART_URL);
    if (!scheme || !resolved) return std::nullopt;
    // curl may normalize what it returns, so a text made without a base is kept exactly as given.
    // Equality compares this text.
    url.text_ = base ? *resolved : owned;
    url.scheme_ = *scheme;
    url.host_ = part(handle.get(), CURLUPART_HOST).value_or("");
    // "[::1]" becomes "::1".
    if (url.host_.size() >= 2 && url.host_.front() == '[' && url.host_.back() == ']')
        url.host_ = url.host_.substr(1, url.host_.size() - 2);
    if (auto port = part(handle.get(), CURLUPART_PORT)) url.port_ = std::stoi(*port);
    url.path_ = part(handle.get(), CURLUPART_PATH).value_or("/");
    url.query_ = part(handle.get(), CURLUPART_QUERY).value_or("");
    // Decoded here, unlike path and query: "a%40b" gives the user "a@b".
    url.user_ = part(handle.get(), CURLUPART_USER, CURLU_URLDECODE).value_or("");
    url.password_ = part(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE).value_or("");
    return url;
}

int URL::effectivePort() const {
    if (port_) return *port_;
    if (scheme_ == "http") return 80;
    if (scheme_ == "https") return 443;
    return -1;
}

}  // namespace hv
