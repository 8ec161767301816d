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

// One HTTP request (NSMutableURLRequest): URL, method, header fields, body,
// the time the connection may stay without receiving anything and the time
// the whole load may take, and the longest reply body its sender can use.
// Any thread; one request is not shared between threads without a lock.
class URLRequest {
public:
    static constexpr TimeInterval DefaultTimeoutInterval = 60.0;
    // Generous: five times the idle interval, for a sender that names none.
    static constexpr TimeInterval DefaultOverallTimeoutInterval = 300.0;
    // As long as the largest picture the system reads.
    static constexpr uint64_t DefaultMaximumBodyLength = 16 * 1024 * 1024;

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
    // Seconds from the start of the load after which it fails with
    // URLError::TimedOut however bytes keep trickling in, on hv::Clock; a
    // wait for the answer to an authentication challenge does not count,
    // and the time starts again after it. 0 or less: no limit.
    TimeInterval overallTimeoutInterval() const { return overallTimeoutInterval_; }
    void setOverallTimeoutInterval(TimeInterval seconds) { overallTimeoutInterval_ = seconds; }
    // The most body bytes (as decoded) one response may bring: a longer
    // body, or a Content-Length announcing one, fails the load with
    // URLError::DataLengthExceedsMaximum as soon as it is known.
    uint64_t maximumBodyLength() const { return maximumBodyLength_; }
    void setMaximumBodyLength(uint64_t bytes) { maximumBodyLength_ = bytes; }

private:
    URL url_;
    std::string method_ = "GET";
    HTTPHeaderFields headers_;
    std::vector<uint8_t> body_;
    TimeInterval timeoutInterval_;
    TimeInterval overallTimeoutInterval_ = DefaultOverallTimeoutInterval;
    uint64_t maximumBodyLength_ = DefaultMaximumBodyLength;
};

}  // namespace hv
