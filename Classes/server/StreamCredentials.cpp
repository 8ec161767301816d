/*
 * Carries a streaming connection through HTTP authentication. A demand stores scheme and realm,
 * lookUp searches for a credential that may be sent, applyTo writes it into the next request and
 * remembers it in sent_, and the following response is judged against sent_ by demanded or
 * answered. The verdicts are filed by protection space, which depends on realm_, so the order in
 * which the realm changes matters.
 */
#include "Classes/server/StreamCredentials.h"

#include "Classes/server/HVServer.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Net/URLCredentialStorage.h"

namespace hv {

bool StreamCredentials::demanded(const HTTPMessage& head, const HVServer& server) {
    // Filed before realm_ is replaced below, so the refusal counts for the realm held until this
    // answer came.
    if (sent_) CredentialVerdicts::shared().refused(protectionSpace(server), *sent_);
    authentication_ = HTTPAuthentication::createFromResponse(head);
    credential_.reset();
    std::optional<std::string> field = head.valueForHeaderField("WWW-Authenticate");
    if (!field && head.statusCode() == 407) field = head.valueForHeaderField("Proxy-Authenticate");
    std::optional<std::string> realm = field ? realmFromAuthenticateField(*field) : std::nullopt;
    realm_ = realm.value_or("");
    return sent_.has_value();
}

// What the server accepted is kept as its space's default, as the request
// layer keeps what it accepts: a credential given in the server's address
// or typed at the prompt is found there at the next start.
void StreamCredentials::answered(const HVServer& server) {
    if (sent_ && CredentialVerdicts::shared().accepted(protectionSpace(server), *sent_))
        URLCredentialStorage::shared().setDefaultCredential(*sent_, protectionSpace(server));
}

bool StreamCredentials::lookUp(HVServer& server) {
    const CredentialVerdicts& verdicts = CredentialVerdicts::shared();
    // Each candidate is tested with maySend before it is taken, so one already refused makes the
    // search go on to the next source.
    if (verdicts.maySend(protectionSpace(server), credential_)) return true;
    credential_ = server.URLCredential();
    if (verdicts.maySend(protectionSpace(server), credential_)) return true;
    if (realm_.empty()) realm_ = kDefaultRealm;
    credential_ = URLCredentialStorage::shared().defaultCredentialForProtectionSpace(protectionSpace(server));
    if (!verdicts.maySend(protectionSpace(server), credential_)) {
        credential_.reset();
        return false;
    }
    // The server object gets the stored credential too, so the next search finds it there, one
    // step earlier.
    server.setURLCredential(credential_);
    return true;
}

void StreamCredentials::applyTo(HTTPMessage& request, const HVServer& server) {
    // Cleared first, so that each early return leaves a request without credentials recorded as
    // such, and its answer is not taken as a verdict on an older one.
    sent_.reset();
    if (!authentication_) {
        // No demand means no scheme to apply yet, so an accepted credential is written directly as
        // Basic.
        std::optional<CredentialVerdicts::Accepted> accepted = CredentialVerdicts::shared().acceptedFor(server.url());
        if (!accepted) return;
        request.setHeaderField("Authorization", accepted->credential.basicAuthorization());
        sent_ = accepted->credential;
        return;
    }
    if (!credential_) return;
    if (credential_->user().empty() || !credential_->hasPassword()) {
        URLCredentialStorage::shared().removeCredential(*credential_, protectionSpace(server));
        credential_.reset();
        return;
    }
    // Refused since it was found, by the answer to another request.
    if (CredentialVerdicts::shared().isRefused(protectionSpace(server), *credential_)) {
        credential_.reset();
        return;
    }
    // sent_ is set only when the scheme really added the credential to the request.
    if (authentication_->applyCredentials(request, credential_->user(), credential_->password())) sent_ = credential_;
}

URLProtectionSpace StreamCredentials::protectionSpace(const HVServer& server) const {
    const URL& url = server.url();
    return URLProtectionSpace(url.host(), url.effectivePort(), "http", realm_.empty() ? kDefaultRealm : realm_,
                              URLProtectionSpace::AuthenticationMethod::HTTPBasic);
}

std::optional<std::string> StreamCredentials::realmFromAuthenticateField(std::string_view value) {
    // The last "realm=" in the field counts. For Basic realm="Den" the rest is "Den" with its
    // quotes, the closing quote is at 4, and the realm is the 3 characters from 1.
    size_t at = value.rfind("realm=");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view part = value.substr(at + 6);
    std::string_view realm;
    if (!part.empty() && part.front() == '"') {
        size_t quote = part.size() >= 2 ? part.find('"', 1) : std::string_view::npos;
        // A closing quote at 1 means an empty realm, which counts as none, like a missing closing
        // quote.
        if (quote == std::string_view::npos || quote < 2) return std::nullopt;
        realm = part.substr(1, quote - 1);
    } else {
        constexpr std::string_view space = " \t\r\n";
        size_t first = part.find_first_not_of(space);
        part = first == std::string_view::npos ? std::string_view() : part.substr(first);
        // For an empty part find_last_not_of gives npos, and npos + 1 wraps to 0, so the part
        // stays empty.
        part = part.substr(0, part.find_last_not_of(space) + 1);
        // The search for the end starts at the third character: Home charset=x is cut at 4 and
        // gives Home.
        size_t cut = part.size() > 2 ? part.find_first_of("\" \t\r\n", 2) : std::string_view::npos;
        realm = part.substr(0, cut);
    }
    if (realm.empty()) return std::nullopt;
    return std::string(realm);
}

}  // namespace hv
