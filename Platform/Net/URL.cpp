#include "URL.h"

#include <curl/curl.h>

#include <memory>

namespace hv {

namespace {

struct CurlUrlFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrlHandle = std::unique_ptr<CURLU, CurlUrlFree>;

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

std::optional<URL> URL::parse(std::string_view text, const URL* base) {
    CurlUrlHandle handle(curl_url());
    if (!handle) return std::nullopt;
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
    url.text_ = base ? *resolved : owned;
    url.scheme_ = *scheme;
    url.host_ = part(handle.get(), CURLUPART_HOST).value_or("");
    if (url.host_.size() >= 2 && url.host_.front() == '[' && url.host_.back() == ']')
        url.host_ = url.host_.substr(1, url.host_.size() - 2);
    if (auto port = part(handle.get(), CURLUPART_PORT)) url.port_ = std::stoi(*port);
    url.path_ = part(handle.get(), CURLUPART_PATH).value_or("/");
    url.query_ = part(handle.get(), CURLUPART_QUERY).value_or("");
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
