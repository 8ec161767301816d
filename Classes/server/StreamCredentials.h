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
// credential found for it, and the one the request on the current
// connection carried. What the server makes of that one goes to
// CredentialVerdicts, which the program's other requests heed too. Main
// thread only.
class StreamCredentials {
public:
    // The realm assumed when a server named none.
    static constexpr const char* kDefaultRealm = "SqueezeCenter";

    // A 401 or 407 response head: keeps its scheme and realm and forgets the
    // credential. True when the request it answers carried credentials,
    // that is, they were refused: nothing sends them to the server again.
    bool demanded(const HTTPMessage& head, const HVServer& server);
    // Any other response: the credentials the request carried, if any, were
    // accepted: they go with the program's later requests at once, and are
    // stored as the space's default.
    void answered(const HVServer& server);
    // Finds a credential for the demand that the server has not refused: the
    // one given, else the server's own, else the stored default one of the
    // protection space (then also given to the server). True when there is one.
    bool lookUp(HVServer& server);
    // Adds the Authorization field: for a known demand, the credential found
    // unless the server has refused it since (an incomplete one is
    // forgotten, in storage too); before any demand, the one the server
    // accepted from another request.
    void applyTo(HTTPMessage& request, const HVServer& server);
    // A new connection: nothing was sent on it yet.
    void connectionOpened() { sent_.reset(); }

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
    // What the request on the current connection carried.
    std::optional<URLCredential> sent_;
};

}  // namespace hv
