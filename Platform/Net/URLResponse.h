#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Net/HTTPHeaderFields.h"
#include "Platform/Net/URL.h"

namespace hv {

// The head of an HTTP response (NSHTTPURLResponse). Any thread: it does not
// change once made.
class URLResponse {
public:
    URLResponse(URL url, int statusCode, HTTPHeaderFields headers);

    // The URL that answered: the last one after redirects.
    const URL& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    const HTTPHeaderFields& allHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const { return headers_.value(field); }
    // The "Content-Length", or -1 when the length is not known.
    int64_t expectedContentLength() const;
    // The "Content-Type" without parameters, in lower case ("" when absent).
    std::string MIMEType() const;
    // The "charset" parameter of the "Content-Type" ("" when absent).
    std::string textEncodingName() const;

private:
    URL url_;
    int statusCode_;
    HTTPHeaderFields headers_;
};

}  // namespace hv
