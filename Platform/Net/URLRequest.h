#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Net/HTTPHeaderFields.h"
#include "Platform/Net/URL.h"

namespace hv {

// One HTTP request (NSMutableURLRequest): URL, method, header fields, body
// and the time the connection may stay without receiving anything. Any thread;
// one request is not shared between threads without a lock.
class URLRequest {
public:
    static constexpr TimeInterval DefaultTimeoutInterval = 60.0;

    explicit URLRequest(URL url, TimeInterval timeoutInterval = DefaultTimeoutInterval);

    const URL& url() const { return url_; }
    void setURL(URL url) { url_ = std::move(url); }
    // "GET" unless set.
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const { return headers_.value(field); }
    // Replaces the field (setValue:forHTTPHeaderField:).
    void setValue(std::string_view value, std::string_view field) { headers_.set(field, value); }
    // Adds one more value of the field (addValue:forHTTPHeaderField:).
    void addValue(std::string_view value, std::string_view field) { headers_.add(field, value); }
    void removeHTTPHeaderField(std::string_view field) { headers_.remove(field); }

    const std::vector<uint8_t>& HTTPBody() const { return body_; }
    void setHTTPBody(std::vector<uint8_t> body) { body_ = std::move(body); }
    void setHTTPBody(std::string_view text) { body_.assign(text.begin(), text.end()); }

    // Seconds without any byte received after which the load fails with
    // URLError::TimedOut, on hv::Clock; 0 or less: no limit.
    TimeInterval timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(TimeInterval seconds) { timeoutInterval_ = seconds; }

private:
    URL url_;
    std::string method_ = "GET";
    HTTPHeaderFields headers_;
    std::vector<uint8_t> body_;
    TimeInterval timeoutInterval_;
};

}  // namespace hv
