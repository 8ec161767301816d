#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Net/CurlHeaderList.h"
#include "Platform/Net/CurlRequestOptions.h"
#include "Platform/Net/HTTPHeaderFields.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

// One curl easy handle carrying one HTTP exchange as CurlRequestOptions
// describe it, without following redirects. It collects the response head
// and body as curl delivers them; a new status line (an interim 1xx, or
// curl's own second round of Digest authentication) starts the response anew.
// A body longer than the options allow, or a Content-Length announcing
// one, stops the transfer there: nothing past the limit is kept.
// Used on one thread: the one whose CurlMulti runs the transfer.
class CurlEasy {
public:
    // curl_global_init, once per process.
    static void initialiseLibrary();

    explicit CurlEasy(CurlRequestOptions options);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* handle() const { return handle_; }
    // Why the handle cannot carry the exchange (curl could not make it, or
    // refused an option, named here); empty when it can.
    const std::string& setupFailure() const { return setupFailure_; }

    // Counts the responses begun, so a reader can tell a new one from the last.
    int responseSerial() const { return responseSerial_; }
    bool headersComplete() const { return headersComplete_; }
    URLResponse response() const;
    const std::vector<uint8_t>& body() const { return body_; }
    std::vector<uint8_t> takeBody();
    // Header and body bytes received so far; any growth means the peer is alive.
    uint64_t bytesReceived() const { return bytesReceived_; }
    // Whether the response's body passed the options' limit, which ended
    // the transfer.
    bool bodyTooLong() const { return bodyTooLong_; }

    // What failed, for a curl result other than CURLE_OK.
    ErrorPtr errorFor(CURLcode result) const;

private:
    void applyOptions();
    void applyMethod();
    void applyHeaderLines();
    void applyDigestCredential();
    // Sets one option unless an earlier one failed; a refusal becomes the setup failure.
    template <class Value>
    void setOption(CURLoption option, Value value);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    void headerLine(std::string_view line);
    // The head just completed announces more body than the limit allows.
    bool announcesTooLongBody() const;

    CURL* handle_;
    CurlRequestOptions options_;
    CurlHeaderList headerList_;
    std::string setupFailure_;
    char errorText_[CURL_ERROR_SIZE] = {};

    int responseSerial_ = 0;
    int statusCode_ = 0;
    bool headersComplete_ = false;
    std::vector<HTTPHeaderFields::Field> fields_;
    std::vector<uint8_t> body_;
    uint64_t bytesReceived_ = 0;
    // The body bytes of the current response, taken or not.
    uint64_t bodyLength_ = 0;
    bool bodyTooLong_ = false;
};

}  // namespace hv
