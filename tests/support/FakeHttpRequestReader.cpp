/*
 * Collects the bytes of one connection and cuts whole requests off the front. next() looks for the
 * blank line, parses the header anew on each call until the body is there, then removes just that
 * request, so the start of a following one stays. NeedMore and Malformed remove nothing, so a
 * caller must stop at Malformed instead of asking again. takeContinueRequest() hands out a wish
 * that next() noted, so it comes after it.
 */
#include "tests/support/FakeHttpRequestReader.h"

#include <strings.h>

#include <charconv>

namespace hv {

namespace {

// A header this large without its blank line is no request of our clients.
constexpr size_t MaximumHeaderBytes = 64 * 1024;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    // The sizes are compared first, because strncasecmp() then reads that many characters from
    // both views, which need not end in a null.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// No header means no body. Otherwise the whole text must be a number that fits: "12x", "-1" and an
// empty value give nullopt, which next() reports as Malformed.
std::optional<size_t> contentLength(const FakeHttpRequest& request) {
    if (!request.hasHeader("Content-Length")) return size_t(0);
    std::string text = request.header("Content-Length");
    size_t length = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return length;
}

}  // namespace

std::string FakeHttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

bool FakeHttpRequest::hasHeader(std::string_view name) const {
    for (const auto& entry : headers)
        if (sameName(entry.first, name)) return true;
    return false;
}

void FakeHttpRequestReader::append(std::string_view bytes) { buffer_.append(bytes); }

std::optional<FakeHttpRequest> FakeHttpRequestReader::parseHeader(std::string_view header) const {
    size_t lineEnd = header.find("\r\n");
    std::string_view line = header.substr(0, lineEnd);
    size_t firstSpace = line.find(' ');
    size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return std::nullopt;
    FakeHttpRequest request;
    request.method = std::string(line.substr(0, firstSpace));
    request.target = std::string(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    request.version = std::string(line.substr(secondSpace + 1));
    if (request.method.empty() || request.target.empty() || request.version.rfind("HTTP/", 0) != 0) return std::nullopt;
    // Without a "?" find() gives npos, and substr() then keeps the whole target.
    request.path = request.target.substr(0, request.target.find('?'));

    // A request line alone has no line end here, so the position starts at the end and the loop
    // finds no headers.
    size_t position = lineEnd == std::string_view::npos ? header.size() : lineEnd + 2;
    while (position < header.size()) {
        size_t end = header.find("\r\n", position);
        // The last field has no line end, since next() cuts the header off before the blank line.
        if (end == std::string_view::npos) end = header.size();
        std::string_view field = header.substr(position, end - position);
        position = end + 2;
        if (field.empty()) continue;
        size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        request.headers.emplace_back(std::string(trim(field.substr(0, colon))),
                                     std::string(trim(field.substr(colon + 1))));
    }
    return request;
}

FakeHttpRequestReader::Status FakeHttpRequestReader::next(FakeHttpRequest& request) {
    size_t headerEnd = buffer_.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return buffer_.size() > MaximumHeaderBytes ? Status::Malformed : Status::NeedMore;
    auto parsed = parseHeader(std::string_view(buffer_).substr(0, headerEnd));
    if (!parsed) return Status::Malformed;
    auto length = contentLength(*parsed);
    if (!length) return Status::Malformed;
    // Skips the two line ends that were found, so bodyStart is at most the buffer's size and the
    // subtraction below cannot wrap around.
    size_t bodyStart = headerEnd + 4;
    if (buffer_.size() - bodyStart < *length) {
        // A body arriving in pieces brings next() here again and again; continueAnswered_ keeps
        // the wish from being raised anew after it was taken.
        if (!continueAnswered_ && sameName(parsed->header("Expect"), "100-continue")) continueWanted_ = true;
        return Status::NeedMore;
    }
    parsed->body = buffer_.substr(bodyStart, *length);
    // With the header ending at 80 and a body of 5 bytes, bodyStart is 84 and 89 bytes go.
    buffer_.erase(0, bodyStart + *length);
    continueAnswered_ = false;
    continueWanted_ = false;
    // Replaces the caller's object as a whole, so a field such as the connection's serial must be
    // set after this call.
    request = std::move(*parsed);
    return Status::Complete;
}

bool FakeHttpRequestReader::takeContinueRequest() {
    if (!continueWanted_) return false;
    continueWanted_ = false;
    continueAnswered_ = true;
    return true;
}

}  // namespace hv
