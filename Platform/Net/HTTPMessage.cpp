/*
 * Reads an HTTP response head from pieces of arbitrary size, and writes requests out as bytes.
 * Incoming bytes gather in head_ until an empty line ends the head; parseHead then fills the
 * status line and fields, and what follows moves to body_. From then on new bytes go straight to
 * body_. A parse error goes through fail, whose state sticks, so later appends are refused.
 */
#include "HTTPMessage.h"

#include <utility>

#include "Platform/Foundation/TextScan.h"

namespace hv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A field name is a token: visible ASCII without separators that matter here.
bool isFieldName(std::string_view name) {
    // A blank before the colon, as in "Host : x", falls in the refused range too, so such a line
    // fails the whole head.
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c <= 0x20 || c >= 0x7F || c == ':' || c == '"') return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view withoutCR(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

HTTPMessage HTTPMessage::emptyResponse() { return HTTPMessage(false); }

HTTPMessage HTTPMessage::request(std::string method, std::string target, std::string version) {
    HTTPMessage message(true);
    message.method_ = std::move(method);
    message.target_ = std::move(target);
    message.version_ = std::move(version);
    return message;
}

bool HTTPMessage::appendBytes(std::string_view bytes) {
    return appendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool HTTPMessage::appendBytes(const uint8_t* bytes, size_t length) {
    // A request takes no bytes: they are ignored and the call still returns true.
    if (failed_ || isRequest_) return !failed_;
    if (headComplete_) {
        body_.insert(body_.end(), bytes, bytes + length);
        return true;
    }
    head_.append(reinterpret_cast<const char*>(bytes), length);
    // Servers may put stray line ends before a response; they carry nothing.
    if (!started_) {
        size_t start = head_.find_first_not_of("\r\n");
        // While nothing but line ends has come, head_ is emptied again, so they don't count
        // towards the head's length and the empty-line search doesn't take them for the end of a
        // head.
        head_.erase(0, start == std::string::npos ? head_.size() : start);
        started_ = !head_.empty();
    }
    // scanned_ resumes the search where the last call stopped, while lineStart_ stays at the start
    // of the unfinished line. A line split over two calls is thus judged whole, and old bytes are
    // not searched again.
    for (size_t end = head_.find('\n', scanned_); end != std::string::npos; end = head_.find('\n', scanned_)) {
        bool emptyLine = withoutCR(std::string_view(head_).substr(lineStart_, end - lineStart_)).empty();
        lineStart_ = scanned_ = end + 1;
        if (!emptyLine) continue;
        headLength_ = end + 1;
        // The same limit whether the head came whole or in pieces.
        if (headLength_ > kMaxHeadLength) return fail("response head too long");
        // Set before parsing; if parseHead refuses the head, fail takes it back.
        headComplete_ = true;
        if (!parseHead(std::string_view(head_).substr(0, headLength_))) return false;
        // Body bytes that came in the same piece as the end of the head are copied out before
        // head_ is released.
        body_.assign(head_.begin() + long(headLength_), head_.end());
        head_.clear();
        head_.shrink_to_fit();
        return true;
    }
    scanned_ = head_.size();
    if (head_.size() > kMaxHeadLength) return fail("response head too long");
    // A head that cannot become a status line is known bad before its end.
    std::string_view start = std::string_view(head_).substr(0, 5);
    // Compares as many characters as have come, up to five: "HTT" may still become a status line,
    // "GET" cannot.
    if (start != std::string_view("HTTP/").substr(0, start.size())) return fail("not an HTTP response");
    return true;
}

bool HTTPMessage::parseHead(std::string_view head) {
    // Fields gather here first, because a continuation line may still extend the last one, and so
    // that a head refused halfway adds nothing to headers_.
    std::vector<HTTPHeaderFields::Field> fields;
    size_t lineStart = 0;
    bool first = true;
    while (lineStart < head.size()) {
        // A line end is found for each line, since appendBytes cuts the head just after its final
        // '\n'.
        size_t end = head.find('\n', lineStart);
        std::string_view line = withoutCR(head.substr(lineStart, end - lineStart));
        lineStart = end + 1;
        if (first) {
            if (!parseStatusLine(line)) return false;
            first = false;
        } else if (line.empty()) {
            break;
        } else if (isBlank(line.front())) {
            // An old-style continuation of the field before it.
            if (fields.empty()) return fail("continuation line without a field");
            std::string_view more = trimmedBlanks(line);
            // "A: 1" followed by a line "  2" gives the value "1 2"; a continuation of blanks
            // alone adds nothing.
            if (!more.empty()) fields.back().second += " " + std::string(more);
        } else {
            size_t colon = line.find(':');
            if (colon == std::string_view::npos || !isFieldName(line.substr(0, colon)))
                return fail("malformed header field line");
            fields.emplace_back(std::string(line.substr(0, colon)), std::string(trimmedBlanks(line.substr(colon + 1))));
        }
    }
    for (const auto& [name, value] : fields) headers_.add(name, value);
    return true;
}

// "HTTP/1.1 200 OK": the version, a blank, three digits, and a reason that may be missing.
bool HTTPMessage::parseStatusLine(std::string_view line) {
    size_t space = line.find(' ');
    std::string_view version = line.substr(0, space);
    if (version.size() < 8 || version.substr(0, 5) != "HTTP/" || !isDigit(version[5]) || version[6] != '.' ||
        !isDigit(version[7]))
        return fail("malformed status line");
    // Room for the blank and three digits: "HTTP/1.1 200" has its blank at 8 and a size of 12,
    // which just passes.
    if (space == std::string_view::npos || line.size() < space + 4) return fail("malformed status line");
    std::string_view code = line.substr(space + 1, 3);
    if (!isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2])) return fail("malformed status code");
    std::string_view rest = line.substr(space + 4);
    // Refuses a longer code: "HTTP/1.1 2000" leaves "0" here, where a blank or the end of the line
    // must be.
    if (!rest.empty() && rest.front() != ' ') return fail("malformed status code");
    version_ = std::string(version);
    statusCode_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    reasonPhrase_ = std::string(trimmedBlanks(rest));
    return true;
}

// Returns false so that a parser can return its result directly. Clearing head_ ends the life of
// the views parseHead and parseStatusLine work on, so they must return at once after calling it.
bool HTTPMessage::fail(std::string reason) {
    failed_ = true;
    headComplete_ = false;
    statusCode_ = 0;
    failureReason_ = std::move(reason);
    head_.clear();
    return false;
}

std::vector<uint8_t> HTTPMessage::serializedMessage() const {
    // No field is added here: a Content-Length goes out only if it was set, whatever the size of
    // the body.
    std::string head = method_ + " " + target_ + " " + version_ + "\r\n";
    for (const auto& [name, value] : headers_.fields()) head += name + ": " + value + "\r\n";
    head += "\r\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), body_.begin(), body_.end());
    return bytes;
}

}  // namespace hv
