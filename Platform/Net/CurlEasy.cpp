#include "CurlEasy.h"

#include <sys/socket.h>

#include <charconv>
#include <mutex>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketAddress.h"

namespace hv {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string defaultUserAgent() {
    static const std::string agent = std::string("Hovra libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
    return agent;
}

// Under HOVRA_LOOPBACK_ONLY no connection leaves the host, whatever the URL.
curl_socket_t openLoopbackOnly(void*, curlsocktype, curl_sockaddr* address) {
    SocketAddress target(&address->addr, address->addrlen);
    if (!target.isLoopback()) {
        HVLog("loopback only: not connecting to %s", target.host().c_str());
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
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
    default: return URLError::Unknown;
    }
}

}  // namespace

void CurlEasy::initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlEasy::CurlEasy(const URLRequest& request) : url_(request.url()), requestBody_(request.HTTPBody()) {
    initialiseLibrary();
    handle_ = curl_easy_init();
    if (!handle_) return;
    curl_easy_setopt(handle_, CURLOPT_URL, url_.absoluteString().c_str());
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorText_);
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &CurlEasy::onHeader);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlEasy::onBody);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");

    const HTTPHeaderFields& fields = request.allHTTPHeaderFields();
    if (!fields.value("Accept-Encoding")) curl_easy_setopt(handle_, CURLOPT_ACCEPT_ENCODING, "");
    if (!fields.value("User-Agent")) curl_easy_setopt(handle_, CURLOPT_USERAGENT, defaultUserAgent().c_str());

    const std::string& method = request.HTTPMethod();
    if (method == "GET") {
        curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST") curl_easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (method == "POST" || !requestBody_.empty()) {
            static const char empty[] = "";
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requestBody_.size()));
            curl_easy_setopt(handle_, CURLOPT_POSTFIELDS,
                             requestBody_.empty() ? empty : reinterpret_cast<const char*>(requestBody_.data()));
        }
    }

    for (const auto& [name, value] : fields.fields()) {
        // "Name;" is curl's way of sending a field with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    // The body goes at once, without waiting for a 100 Continue.
    headerList_ = curl_slist_append(headerList_, "Expect:");
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headerList_);

    if (NetworkInterfaces::loopbackOnly()) {
        curl_easy_setopt(handle_, CURLOPT_PROXY, "");
        curl_easy_setopt(handle_, CURLOPT_OPENSOCKETFUNCTION, &openLoopbackOnly);
    }
}

CurlEasy::~CurlEasy() {
    if (handle_) curl_easy_cleanup(handle_);
    curl_slist_free_all(headerList_);
}

void CurlEasy::useDigestCredential(const std::string& user, const std::string& password, bool forProxy) {
    if (!handle_) return;
    if (forProxy) {
        curl_easy_setopt(handle_, CURLOPT_PROXYAUTH, long(CURLAUTH_DIGEST));
        curl_easy_setopt(handle_, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(handle_, CURLOPT_PROXYPASSWORD, password.c_str());
    } else {
        curl_easy_setopt(handle_, CURLOPT_HTTPAUTH, long(CURLAUTH_DIGEST));
        curl_easy_setopt(handle_, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(handle_, CURLOPT_PASSWORD, password.c_str());
    }
}

URLResponse CurlEasy::response() const {
    HTTPHeaderFields headers;
    for (const auto& [name, value] : fields_) headers.add(name, value);
    return URLResponse(url_, statusCode_, std::move(headers));
}

std::vector<uint8_t> CurlEasy::takeBody() {
    std::vector<uint8_t> taken;
    taken.swap(body_);
    return taken;
}

ErrorPtr CurlEasy::errorFor(CURLcode result) const {
    std::string reason = errorText_[0] ? std::string(errorText_) : std::string(curl_easy_strerror(result));
    return URLError::make(codeFor(result), url_.absoluteString(), reason);
}

size_t CurlEasy::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* easy = static_cast<CurlEasy*>(self);
    size_t length = size * count;
    easy->bytesReceived_ += length;
    easy->headerLine(std::string_view(data, length));
    return length;
}

size_t CurlEasy::onBody(char* data, size_t size, size_t count, void* self) {
    auto* easy = static_cast<CurlEasy*>(self);
    size_t length = size * count;
    easy->bytesReceived_ += length;
    easy->body_.insert(easy->body_.end(), data, data + length);
    return length;
}

void CurlEasy::headerLine(std::string_view line) {
    if (line.substr(0, 5) == "HTTP/") {
        ++responseSerial_;
        headersComplete_ = false;
        fields_.clear();
        body_.clear();
        statusCode_ = 0;
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = trimmed(line.substr(space + 1)).substr(0, 3);
            std::from_chars(code.data(), code.data() + code.size(), statusCode_);
        }
        return;
    }
    if (headersComplete_) return;  // trailers of a chunked body
    std::string_view content = trimmed(line);
    if (content.empty()) {
        // An interim 1xx response is followed by the real one.
        if (statusCode_ < 100 || statusCode_ >= 200) headersComplete_ = true;
        return;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
        // An obsolete folded continuation of the previous field.
        fields_.back().second += " " + std::string(content);
        return;
    }
    size_t colon = content.find(':');
    if (colon == std::string_view::npos) return;
    fields_.emplace_back(trimmed(content.substr(0, colon)), trimmed(content.substr(colon + 1)));
}

}  // namespace hv
