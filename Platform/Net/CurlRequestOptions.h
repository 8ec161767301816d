#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Net/URL.h"
#include "Platform/Net/URLRequest.h"

namespace hv {

// What a curl easy handle is told to carry one exchange of a URLRequest,
// worked out from the request alone; CurlEasy applies it to its handle.
// Plain data: made on any thread, used on one at a time.
class CurlRequestOptions {
public:
    // GET and HEAD have options of their own; POST is what curl does with a
    // body; any other method goes by its name.
    enum class Method { Get, Head, Post, Other };
    struct DigestCredential {
        std::string user;
        std::string password;
        bool forProxy;
    };

    explicit CurlRequestOptions(const URLRequest& request);

    const URL& url() const { return url_; }
    Method method() const { return method_; }
    // The method as the request names it.
    const std::string& methodName() const { return methodName_; }
    // A POST always sends its body, empty or not; another method other than
    // GET and HEAD only when it has one.
    bool sendsBody() const { return sendsBody_; }
    const std::vector<uint8_t>& body() const { return body_; }
    // The request's header fields in curl's form, and an empty Expect so
    // that a body goes at once, without waiting for a 100 Continue.
    const std::vector<std::string>& headerLines() const { return headerLines_; }
    // The request names no Accept-Encoding: curl offers what it can decode.
    bool offersCurlEncodings() const { return offersCurlEncodings_; }
    // The request names no User-Agent: the default one goes.
    bool sendsDefaultUserAgent() const { return sendsDefaultUserAgent_; }
    // The most body bytes one response may bring.
    uint64_t maximumBodyLength() const { return maximumBodyLength_; }

    // Lets curl answer a Digest challenge itself with this credential.
    void setDigestCredential(DigestCredential credential) { digestCredential_ = std::move(credential); }
    const std::optional<DigestCredential>& digestCredential() const { return digestCredential_; }

private:
    URL url_;
    Method method_;
    std::string methodName_;
    bool sendsBody_;
    std::vector<uint8_t> body_;
    std::vector<std::string> headerLines_;
    bool offersCurlEncodings_;
    bool sendsDefaultUserAgent_;
    uint64_t maximumBodyLength_;
    std::optional<DigestCredential> digestCredential_;
};

}  // namespace hv
