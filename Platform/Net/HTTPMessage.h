#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Net/HTTPHeaderFields.h"

namespace hv {

// One HTTP/1.x message (CFHTTPMessage): a response read from bytes as they
// arrive, or a request put together and serialised for a socket of one's own.
//
// A response head is complete at its first empty line (CR LF or a bare LF
// ends a line). Bytes after the head are kept as they came: the body, framed
// or not, is the reader's business. A head that is not HTTP, or grows past
// kMaxHeadLength, fails the message for good. Any thread; one message is not
// shared between threads without a lock.
class HTTPMessage {
public:
    static constexpr size_t kMaxHeadLength = 65536;

    // A response to be read (CFHTTPMessageCreateEmpty).
    static HTTPMessage emptyResponse();
    // A request to be written (CFHTTPMessageCreateRequest).
    static HTTPMessage request(std::string method, std::string target, std::string version = "HTTP/1.1");

    bool isRequest() const { return isRequest_; }

    // ---- reading a response
    // False once the head cannot be parsed (and for every call after that).
    bool appendBytes(const uint8_t* bytes, size_t length);
    bool appendBytes(std::string_view bytes);
    bool isHeaderComplete() const { return headComplete_; }
    bool failed() const { return failed_; }
    // What was wrong with the head ("" while nothing is).
    const std::string& failureReason() const { return failureReason_; }
    // The head's length in bytes, up to and including its empty line; 0 until complete.
    size_t headLength() const { return headComplete_ ? headLength_ : 0; }

    // ---- the head: the status line of a response, the request line of a request
    const std::string& version() const { return version_; }
    // 0 until a response head is complete.
    int statusCode() const { return statusCode_; }
    const std::string& reasonPhrase() const { return reasonPhrase_; }
    const std::string& method() const { return method_; }
    const std::string& target() const { return target_; }

    const HTTPHeaderFields& headerFields() const { return headers_; }
    std::optional<std::string> valueForHeaderField(std::string_view name) const { return headers_.value(name); }
    void setHeaderField(std::string_view name, std::string_view value) { headers_.set(name, value); }

    // A response: the bytes received after the head. A request: its body.
    const std::vector<uint8_t>& body() const { return body_; }
    void setBody(std::vector<uint8_t> body) { body_ = std::move(body); }

    // A request as it goes on the wire: request line, fields, empty line, body.
    std::vector<uint8_t> serializedMessage() const;

private:
    explicit HTTPMessage(bool isRequest) : isRequest_(isRequest) {}
    bool parseHead(std::string_view head);
    bool parseStatusLine(std::string_view line);
    bool fail(std::string reason);

    bool isRequest_;
    std::string head_;          // a response's head bytes until it is complete
    bool started_ = false;      // a byte other than a line end has come
    size_t scanned_ = 0;        // how far head_ was searched for its end
    size_t lineStart_ = 0;      // where the line being searched begins
    size_t headLength_ = 0;
    bool headComplete_ = false;
    bool failed_ = false;
    std::string failureReason_;
    std::string version_;
    int statusCode_ = 0;
    std::string reasonPhrase_;
    std::string method_;
    std::string target_;
    HTTPHeaderFields headers_;
    std::vector<uint8_t> body_;
};

}  // namespace hv
