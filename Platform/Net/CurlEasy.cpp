/*
 * Runs one HTTP request on a libcurl easy handle and gathers its reply. The constructor turns the
 * request options into curl options, and the first one curl refuses stops the later ones. During
 * the transfer curl calls onHeader() and onBody(), which fill the status, fields and body that
 * response() and takeBody() hand out. Both callbacks can end the transfer when the body is over
 * the maximum length, which errorFor() then reports ahead of curl's own result.
 */
#include "CurlEasy.h"

#include <sys/socket.h>

#include <charconv>
#include <mutex>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketAddress.h"
#include "Platform/Net/URLError.h"

namespace hv {

namespace {

// Never destroyed: a loader thread may still start a request while the
// process ends.
const std::string& defaultUserAgent() {
    static const std::string& agent = *new std::string(std::string("Hovra libcurl/") + curl_version_info(CURLVERSION_NOW)->version);
    return agent;
}

// Under HOVRA_LOOPBACK_ONLY no connection leaves the host, whatever the URL.
curl_socket_t openLoopbackOnly(void*, curlsocktype, curl_sockaddr* address) {
    // The check is on the address curl is about to connect to, after name resolution, so a host
    // name that resolves elsewhere is caught too.
    SocketAddress target(&address->addr, address->addrlen);
    if (!target.isLoopback()) {
        HVLog("loopback only: not connecting to %s", target.host().c_str());
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the connection from being inherited by programs this process starts.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// curl's table holds names without their prefix: "URL" comes out as "CURLOPT_URL". An option the
// running library does not know is shown by its number.
std::string optionName(CURLoption option) {
    const curl_easyoption* known = curl_easy_option_by_id(option);
    return known ? std::string("CURLOPT_") + known->name : "curl option " + std::to_string(int(option));
}

URLError::Code codeFor(CURLcode result) {
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL: return URLError::UnsupportedURL;
    case CURLE_URL_MALFORMAT: return URLError::BadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return URLError::CannotFindHost;
    case CURLE_COULDNT_CONNECT: return URLError::CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return URLError::TimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return URLError::NetworkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY: return URLError::BadServerResponse;
    case CURLE_TOO_MANY_REDIRECTS: return URLError::HTTPTooManyRedirects;
    case CURLE_BAD_CONTENT_ENCODING: return URLError::CannotDecodeRawData;
    case CURLE_PEER_FAILED_VERIFICATION: return URLError::ServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return URLError::SecureConnectionFailed;
    case CURLE_ABORTED_BY_CALLBACK: return URLError::Cancelled;
    // This includes the write error curl reports when a callback stops the transfer; errorFor()
    // deals with an overlong body before it asks here.
    default: return URLError::Unknown;
    }
}

}  // namespace

void CurlEasy::initialiseLibrary() {
    // curl's global setup has to come before the first handle, and requests may start on several
    // threads at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasy::CurlEasy(CurlRequestOptions options) : options_(std::move(options)) {
    initialiseLibrary();
    handle_ = curl_easy_init();
    if (!handle_) {
        // Construction does not throw: the failure is kept as text, and handle_ stays null.
        setupFailure_ = "curl could not make an easy handle";
        return;
    }
    applyOptions();
}

CurlEasy::~CurlEasy() {
    // Before the header list it may still point to.
    if (handle_) curl_easy_cleanup(handle_);
}

// curl_easy_setopt is variadic and converts nothing, so the value must arrive in the exact type
// curl reads for the option. That is why callers pass 1L, long(...) or curl_off_t(...) and not a
// plain int.
template <class Value>
void CurlEasy::setOption(CURLoption option, Value value) {
    if (!setupFailure_.empty()) return;
    CURLcode result = curl_easy_setopt(handle_, option, value);
    if (result != CURLE_OK) setupFailure_ = "curl refused " + optionName(option) + ": " + curl_easy_strerror(result);
}

void CurlEasy::applyOptions() {
    // curl copies string options, so a temporary's c_str() is enough here. The request body in
    // applyMethod() is the exception.
    setOption(CURLOPT_URL, options_.url().absoluteString().c_str());
    setOption(CURLOPT_NOSIGNAL, 1L);
    setOption(CURLOPT_ERRORBUFFER, errorText_);
    setOption(CURLOPT_HEADERFUNCTION, &CurlEasy::onHeader);
    // curl keeps this pointer, and the one to errorText_, for the handle's life, so the object
    // must stay at the same address.
    setOption(CURLOPT_HEADERDATA, this);
    setOption(CURLOPT_WRITEFUNCTION, &CurlEasy::onBody);
    setOption(CURLOPT_WRITEDATA, this);
    setOption(CURLOPT_PROTOCOLS_STR, "http,https");
    if (options_.offersCurlEncodings()) setOption(CURLOPT_ACCEPT_ENCODING, "");
    if (options_.sendsDefaultUserAgent()) setOption(CURLOPT_USERAGENT, defaultUserAgent().c_str());
    applyMethod();
    applyHeaderLines();
    applyDigestCredential();
    if (NetworkInterfaces::loopbackOnly()) {
        setOption(CURLOPT_PROXY, "");
        setOption(CURLOPT_OPENSOCKETFUNCTION, &openLoopbackOnly);
    }
}

void CurlEasy::applyMethod() {
    switch (options_.method()) {
    case CurlRequestOptions::Method::Get: setOption(CURLOPT_HTTPGET, 1L); break;
    case CurlRequestOptions::Method::Head: setOption(CURLOPT_NOBODY, 1L); break;
    // Setting CURLOPT_POSTFIELDS below is what makes the request a POST.
    case CurlRequestOptions::Method::Post: break;
    // Replaces only the verb on the request line; how curl handles a body still follows from the
    // other options.
    case CurlRequestOptions::Method::Other: setOption(CURLOPT_CUSTOMREQUEST, options_.methodName().c_str()); break;
    }
    if (!options_.sendsBody()) return;
    // An empty vector's data() may be null, and with null post fields curl would ask a read
    // callback for the body. The array is static because curl keeps the pointer.
    static const char empty[] = "";
    const std::vector<uint8_t>& body = options_.body();
    // curl sends the body from here, without a copy: options_ keeps it.
    setOption(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    setOption(CURLOPT_POSTFIELDS, body.empty() ? empty : reinterpret_cast<const char*>(body.data()));
}

void CurlEasy::applyHeaderLines() {
    for (const std::string& line : options_.headerLines()) {
        if (!headerList_.append(line)) {
            // Not the line itself: it may carry a password.
            setupFailure_ = "curl could not copy a header line";
            return;
        }
    }
    // curl keeps the pointer and does not copy the list, so headerList_ has to live as long as the
    // handle uses it.
    setOption(CURLOPT_HTTPHEADER, headerList_.get());
}

void CurlEasy::applyDigestCredential() {
    const auto& digest = options_.digestCredential();
    if (!digest) return;
    // With Digest as the only method allowed, curl does not fall back to sending the password as
    // Basic.
    setOption(digest->forProxy ? CURLOPT_PROXYAUTH : CURLOPT_HTTPAUTH, long(CURLAUTH_DIGEST));
    // User and password go in separately, so a colon in the user name is not taken for the
    // divider.
    setOption(digest->forProxy ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME, digest->user.c_str());
    setOption(digest->forProxy ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD, digest->password.c_str());
}

URLResponse CurlEasy::response() const {
    HTTPHeaderFields headers;
    for (const auto& [name, value] : fields_) headers.add(name, value);
    return URLResponse(options_.url(), statusCode_, std::move(headers));
}

std::vector<uint8_t> CurlEasy::takeBody() {
    std::vector<uint8_t> taken;
    // bodyLength_ is left as it is, so the maximum applies to the whole body even when it is taken
    // in pieces during the transfer.
    taken.swap(body_);
    return taken;
}

ErrorPtr CurlEasy::errorFor(CURLcode result) const {
    if (bodyTooLong_)
        return URLError::make(URLError::DataLengthExceedsMaximum, options_.url().absoluteString(),
                              "the reply is longer than " + std::to_string(options_.maximumBodyLength()) + " bytes");
    // The error buffer holds curl's detail on this failure; when curl wrote none, the general text
    // for the code stands in.
    std::string reason = errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(result));
    return URLError::make(codeFor(result), options_.url().absoluteString(), reason);
}

// A count other than the one given makes curl end the transfer.
size_t CurlEasy::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* easy = static_cast<CurlEasy*>(self);
    size_t length = size * count;
    easy->bytesReceived_ += length;
    easy->headerLine(std::string_view(data, length));
    // The flag can be set by the blank line that ends the headers, which stops the transfer before
    // an overlong body is received.
    return easy->bodyTooLong_ ? 0 : length;
}

size_t CurlEasy::onBody(char* data, size_t size, size_t count, void* self) {
    auto* easy = static_cast<CurlEasy*>(self);
    size_t length = size * count;
    easy->bytesReceived_ += length;
    // bodyLength_ does not pass the maximum, so the difference is the room left and cannot wrap.
    // With a maximum of 10 and 6 bytes held, a chunk of 5 is refused because 5 > 4.
    if (length > easy->options_.maximumBodyLength() - easy->bodyLength_) {
        easy->bodyTooLong_ = true;
        return 0;
    }
    easy->bodyLength_ += length;
    easy->body_.insert(easy->body_.end(), data, data + length);
    return length;
}

bool CurlEasy::announcesTooLongBody() const {
    // A HEAD's length, a 204's and a 304's describe no body that follows.
    if (options_.method() == CurlRequestOptions::Method::Head || statusCode_ == 204 || statusCode_ == 304) return false;
    std::optional<std::string> length = response().allHeaderFields().value("Content-Length");
    if (!length) return false;
    uint64_t announced = 0;
    auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), announced);
    // A number too big for 64 bits is surely over the maximum. Text that does not start with a
    // digit announces nothing, and onBody() still counts what arrives.
    return error == std::errc::result_out_of_range || (error == std::errc() && announced > options_.maximumBodyLength());
}

void CurlEasy::headerLine(std::string_view line) {
    // curl passes one header line per call, status line and closing blank line included. One
    // transfer can bring several responses, such as a 401 before the Digest answer, so each status
    // line drops what the previous response left.
    if (line.substr(0, 5) == "HTTP/") {
        ++responseSerial_;
        headersComplete_ = false;
        fields_.clear();
        body_.clear();
        bodyLength_ = 0;
        statusCode_ = 0;
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            // "HTTP/1.1 404 Not Found" leaves "404 Not Found" after the first space, then "404".
            // Without a readable number the status stays 0.
            std::string_view code = trimmedWhitespace(line.substr(space + 1)).substr(0, 3);
            std::from_chars(code.data(), code.data() + code.size(), statusCode_);
        }
        return;
    }
    if (headersComplete_) return;  // trailers of a chunked body
    std::string_view content = trimmedWhitespace(line);
    if (content.empty()) {
        // An interim 1xx response is followed by the real one.
        if (statusCode_ < 100 || statusCode_ >= 200) {
            headersComplete_ = true;
            bodyTooLong_ = announcesTooLongBody();
        }
        return;
    }
    // Tested on the raw line, since trimming has removed the leading blank from content.
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
        // An obsolete folded continuation of the previous field.
        fields_.back().second += " " + std::string(content);
        return;
    }
    size_t colon = content.find(':');
    if (colon == std::string_view::npos) return;
    fields_.emplace_back(trimmedWhitespace(content.substr(0, colon)), trimmedWhitespace(content.substr(colon + 1)));
}

}  // namespace hv
