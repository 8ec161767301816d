#pragma once

#include <memory>
#include <string>

#include "Platform/Net/HTTPMessage.h"

namespace hv {

// What a 401 (server) or 407 (proxy) response demands, for answering it on a
// connection of one's own (CFHTTPAuthentication): the scheme and the realm as
// the platform reads the challenge fields (Digest is preferred to Basic when
// both are offered), and the field that carries Basic credentials. Any thread:
// it does not change once made.
class HTTPAuthentication {
public:
    // Nullptr for a response that is not a complete 401 or 407.
    static std::shared_ptr<HTTPAuthentication> createFromResponse(const HTTPMessage& response);

    // A scheme it understands was offered.
    bool isValid() const { return !scheme_.empty(); }
    // "Basic" or "Digest"; "" when neither was offered.
    const std::string& scheme() const { return scheme_; }
    // "" when the challenge names none.
    const std::string& realm() const { return realm_; }
    bool isProxy() const { return isProxy_; }

    // Sets "Authorization" ("Proxy-Authorization" for a proxy) on the request
    // for that user and password. Only Basic can be answered this way: false
    // for any other scheme, and the request is left alone.
    bool applyCredentials(HTTPMessage& request, const std::string& user, const std::string& password) const;

private:
    HTTPAuthentication(std::string scheme, std::string realm, bool isProxy)
        : scheme_(std::move(scheme)), realm_(std::move(realm)), isProxy_(isProxy) {}

    std::string scheme_;
    std::string realm_;
    bool isProxy_;
};

}  // namespace hv
