/*
 * Builds HTTP responses as strings: status line, headers, a blank line, then the body. No state is
 * kept and dates are passed in, so equal arguments give equal bytes. The order in which the parts
 * are joined is the order on the wire. Body lengths are computed by lengthLine(), except for the
 * stream, where cometdStreamHeader() comes first and chunk() frames each later piece.
 */
#include "tests/support/FakeHttpResponses.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace hv::FakeHttpResponses {

namespace {

// The server measures its own service time; ours is always about this fast.
constexpr std::string_view TimeToServe = "X-Time-To-Serve: 0.000596046447753906\r\n";

// Its length is taken from the constant when the reply is built, so the text can change without a
// number to adjust.
constexpr std::string_view UnauthorizedBody =
    "<HTML><HEAD><TITLE>401 Authorization Required</TITLE></HEAD>\n"
    "<BODY>401 Authorization is Required to access this Logitech Media Server</BODY></HTML>\n";

constexpr std::string_view NotFoundBody =
    "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD>\n"
    "<BODY>404 Not Found: the requested page or file does not exist on this Logitech Media Server</BODY></HTML>\n";

// This and lengthLine() bring their own line end, as TimeToServe does; a caller adds only the
// empty line that ends the header.
std::string serverLine() { return "Server: " + std::string(ServerName) + "\r\n"; }

std::string lengthLine(size_t length) { return "Content-Length: " + std::to_string(length) + "\r\n"; }

}  // namespace

std::string httpDate(TimeInterval date) {
    // Rounds down, where a plain cast would round towards zero: -0.5 becomes -1, the second before
    // the epoch, and not 0.
    time_t seconds = time_t(std::floor(date));
    struct tm parts;
    gmtime_r(&seconds, &parts);
    // Named by hand: the names must not follow the process locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // Weekdays count from Sunday and months from January, both starting at 0, which fits the
    // tables above. Years count from 1900, so 126 prints as 2026.
    snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[parts.tm_wday], parts.tm_mday,
             months[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// The size counts bytes: 26 of them give the line "1A". Empty data gives the zero-size chunk that
// ends a chunked body, so it must not be sent in the middle of a stream.
std::string chunk(std::string_view data) {
    char size[32];
    snprintf(size, sizeof size, "%zX\r\n", data.size());
    return std::string(size) + std::string(data) + "\r\n";
}

std::string jsonRpc(std::string_view body) {
    return "HTTP/1.1 200 OK\r\n" + serverLine() + lengthLine(body.size()) + "Content-Type: application/json\r\n" +
           std::string(TimeToServe) + "\r\n" + std::string(body);
}

// The flag only adds the header line; closing the socket is left to the caller. The parentheses
// around the choice are needed because + binds tighter than ?:.
std::string cometd(std::string_view body, bool closing) {
    return "HTTP/1.1 200 OK\r\n" + serverLine() + "Cache-Control: no-cache\r\n" +
           (closing ? "Connection: close\r\n" : "") + "Pragma: no-cache\r\n" + lengthLine(body.size()) +
           "Content-Type: application/json\r\nExpires: -1\r\n" + std::string(TimeToServe) + "\r\n" + std::string(body);
}

// Carries no Content-Length, since the total is not known in advance. What follows must go through
// chunk(), or the peer loses the framing.
std::string cometdStreamHeader() {
    return "HTTP/1.1 200 OK\r\n" + serverLine() +
           "Cache-Control: no-cache\r\nPragma: no-cache\r\nTransfer-Encoding: chunked\r\n"
           "Content-Type: application/json\r\nExpires: -1\r\n" +
           std::string(TimeToServe) + "\r\n";
}

// The realm goes between the quotes unchanged, so it must not hold a double quote or a line end
// itself.
std::string unauthorized(std::string_view realm, TimeInterval date) {
    return "HTTP/1.1 401 Unauthorized\r\nDate: " + httpDate(date) +
           "\r\nServer: libwww-perl-daemon/1.36\r\nConnection: close\r\nWWW-Authenticate: Basic realm=\"" +
           std::string(realm) + "\"\r\n" + lengthLine(UnauthorizedBody.size()) + "Content-Type: text/html\r\n\r\n" +
           std::string(UnauthorizedBody);
}

std::string notFound(TimeInterval date) {
    return "HTTP/1.1 404 Not Found\r\nDate: " + httpDate(date) +
           "\r\nServer: libwww-perl-daemon/1.36\r\nConnection: close\r\n" + lengthLine(NotFoundBody.size()) +
           "Content-Type: text/html\r\n\r\n" + std::string(NotFoundBody);
}

// Expires lies one second before Date, so the reply is already stale when it arrives: a date of
// 05:21:37 expires at 05:21:36.
std::string file(std::string_view contentType, std::string_view bytes, TimeInterval date) {
    return "HTTP/1.1 200 OK\r\n" + serverLine() + "Cache-Control: no-cache\r\nDate: " + httpDate(date) + "\r\n" +
           lengthLine(bytes.size()) + "Content-Type: " + std::string(contentType) +
           "\r\nExpires: " + httpDate(date - 1) + "\r\n" + std::string(TimeToServe) + "\r\n" + std::string(bytes);
}

std::string plain(int status, std::string_view contentType, std::string_view body) {
    // Other codes get a stock word, so 503 reads "HTTP/1.1 503 Status"; in HTTP the number carries
    // the meaning and the phrase is only for people.
    const char* reason = status == 200   ? "OK"
                         : status == 401 ? "Unauthorized"
                         : status == 404 ? "Not Found"
                         : status == 500 ? "Internal Server Error"
                                         : "Status";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + serverLine() + lengthLine(body.size()) +
           "Content-Type: " + std::string(contentType) + "\r\n\r\n" + std::string(body);
}

}  // namespace hv::FakeHttpResponses
