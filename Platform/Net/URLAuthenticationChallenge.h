#pragma once

#include <memory>
#include <optional>

#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

class URLConnection;

// A server's (401) or proxy's (407) demand for credentials
// (NSURLAuthenticationChallenge). Its sender, the connection, takes the
// answer: useCredential, continueWithoutCredentialForAuthenticationChallenge
// or cancelAuthenticationChallenge; the connection waits until one comes. Any
// thread may read a challenge; it is answered on its connection's thread.
class URLAuthenticationChallenge {
public:
    URLAuthenticationChallenge(URLProtectionSpace space, std::optional<URLCredential> proposedCredential,
                               int previousFailureCount, URLResponse failureResponse,
                               std::weak_ptr<URLConnection> sender);

    const URLProtectionSpace& protectionSpace() const { return space_; }
    // The credential that failed last time for this space, else the storage's
    // default credential for it, else none.
    const std::optional<URLCredential>& proposedCredential() const { return proposed_; }
    // How many credentials the connection sent for this space were refused,
    // this challenge's included when its request carried one (a credential
    // the server had accepted before goes with the request at once).
    int previousFailureCount() const { return previousFailureCount_; }
    const URLResponse& failureResponse() const { return failureResponse_; }
    // nullptr once the connection is gone.
    std::shared_ptr<URLConnection> sender() const { return sender_.lock(); }

    // The space a 401 or 407 response asks credentials for, read from its
    // "WWW-Authenticate" or "Proxy-Authenticate" fields (Digest preferred to
    // Basic); nullopt for any other response or scheme.
    static std::optional<URLProtectionSpace> protectionSpaceForResponse(const URLResponse& response);

private:
    URLProtectionSpace space_;
    std::optional<URLCredential> proposed_;
    int previousFailureCount_;
    URLResponse failureResponse_;
    std::weak_ptr<URLConnection> sender_;
};

}  // namespace hv
