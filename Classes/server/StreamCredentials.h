#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Net/HTTPAuthentication.h"
#include "Platform/Net/HTTPMessage.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"

namespace hv {

class HVServer;

// The HTTP Basic authentication of a streaming connection, which writes its
// requests itself: what the server demanded (scheme and realm), the
// credential found for it, and whether the request on the current
// connection carried it. Main thread only.
class StreamCredentials {
public:
    // The realm assumed when a server named none.
    static constexpr const char* kDefaultRealm = "SqueezeCenter";

    // A 401 or 407 response head: keeps its scheme and realm and forgets the
    // credential. True when the request it answers carried credentials,
    // that is, they were refused.
    bool demanded(const HTTPMessage& head);
    // Finds a credential for the demand: the server's own, else the stored
    // default one of the protection space (then also given to the server).
    // True when there is one.
    bool lookUp(HVServer& server);
    // Adds the Authorization field when a demand is known and a complete
    // credential found; an incomplete one is forgotten, in storage too.
    void applyTo(HTTPMessage& request, const HVServer& server);
    // A new connection: nothing was sent on it yet.
    void connectionOpened() { sent_ = false; }

    bool wasDemanded() const { return static_cast<bool>(authentication_); }
    const std::optional<URLCredential>& credential() const { return credential_; }
    void setCredential(std::optional<URLCredential> credential) { credential_ = std::move(credential); }
    // "" when there is none.
    const std::string& realm() const { return realm_; }
    void setRealm(const std::string& realm) { realm_ = realm; }
    URLProtectionSpace protectionSpace(const HVServer& server) const;

    // The realm a "WWW-Authenticate" value names; nullopt for none.
    static std::optional<std::string> realmFromAuthenticateField(std::string_view value);

private:
    std::shared_ptr<HTTPAuthentication> authentication_;
    std::optional<URLCredential> credential_;
    std::string realm_;
    // The request on the current connection carried credentials.
    bool sent_ = false;
};

}  // namespace hv
