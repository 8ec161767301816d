/*
 * Keeps a response's head and reads length, type and charset out of its header fields anew on each
 * call.
 */
#include "URLResponse.h"

#include <charconv>

#include "Platform/Foundation/TextCase.h"
#include "Platform/Foundation/TextScan.h"

namespace hv {

URLResponse::URLResponse(URL url, int statusCode, HTTPHeaderFields headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

int64_t URLResponse::expectedContentLength() const {
    auto text = headers_.value("Content-Length");
    if (!text) return -1;
    std::string_view digits = trimmedWhitespace(*text);
    int64_t length = -1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // The whole text must be one number: "12abc" stops early, "-5" is negative and a value beyond
    // int64_t overflows, and each gives -1.
    if (error != std::errc() || end != digits.data() + digits.size() || length < 0) return -1;
    return length;
}

std::string URLResponse::MIMEType() const {
    std::string type = headers_.value("Content-Type").value_or("");
    return lowercased(trimmedWhitespace(std::string_view(type).substr(0, type.find(';'))));
}

std::string URLResponse::textEncodingName() const {
    std::string type = headers_.value("Content-Type").value_or("");
    std::string lower = lowercased(type);
    size_t at = lower.find("charset=");
    if (at == std::string::npos) return "";
    // The offset comes from the lowered copy but cuts the original, so the value keeps its case;
    // this needs lowercased() to keep byte positions.
    std::string_view value = std::string_view(type).substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = trimmedWhitespace(value);
    // The size check keeps front() and back() off an empty value and leaves a lone quote alone.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace hv
