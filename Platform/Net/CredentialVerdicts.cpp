#include "CredentialVerdicts.h"

#include <algorithm>

#include "Platform/Foundation/TextCase.h"

namespace hv {

namespace {

using Method = URLProtectionSpace::AuthenticationMethod;

// A server is its scheme, host and port; a proxy is another party than
// the server of the same address.
std::string serverKey(const std::string& scheme, const std::string& host, int port, bool isProxy) {
    return std::string(isProxy ? "proxy " : "") + scheme + "://" + lowercased(host) + ":" + std::to_string(port);
}

std::string serverKey(const URLProtectionSpace& space) {
    return serverKey(space.protocol(), space.host(), space.port(), space.isProxy());
}

// The server compares user name and password; how long we keep a
// credential is nothing to it.
std::pair<std::string, std::string> sent(const URLCredential& credential) {
    return {credential.user(), credential.password()};
}

bool sameAsSent(const URLCredential& a, const URLCredential& b) { return sent(a) == sent(b); }

}  // namespace

bool CredentialVerdicts::Server::hasRefused(const URLCredential& credential) const {
    return std::ranges::find(refused, sent(credential)) != refused.end();
}

CredentialVerdicts& CredentialVerdicts::shared() {
    static CredentialVerdicts verdicts;
    return verdicts;
}

bool CredentialVerdicts::accepted(const URLProtectionSpace& space, const URLCredential& credential) {
    // Only Basic can go before the server asks: Digest needs its challenge.
    if (space.isProxy() || space.authenticationMethod() != Method::HTTPBasic) return false;
    std::lock_guard lock(mutex_);
    Server& server = servers_[serverKey(space)];
    // An answer to a request sent before the refusal came changes nothing.
    if (server.hasRefused(credential)) return false;
    if (server.accepted && sameAsSent(server.accepted->credential, credential)) return false;
    server.accepted = Accepted{space, credential};
    return true;
}

void CredentialVerdicts::refused(const URLProtectionSpace& space, const URLCredential& credential) {
    std::lock_guard lock(mutex_);
    Server& server = servers_[serverKey(space)];
    if (!server.hasRefused(credential)) server.refused.push_back(sent(credential));
    if (server.accepted && sameAsSent(server.accepted->credential, credential)) server.accepted.reset();
}

void CredentialVerdicts::givenByUser(const URLProtectionSpace& space, const URLCredential& credential) {
    std::lock_guard lock(mutex_);
    auto found = servers_.find(serverKey(space));
    if (found != servers_.end()) std::erase(found->second.refused, sent(credential));
}

bool CredentialVerdicts::isRefused(const URLProtectionSpace& space, const URLCredential& credential) const {
    std::lock_guard lock(mutex_);
    auto found = servers_.find(serverKey(space));
    return found != servers_.end() && found->second.hasRefused(credential);
}

bool CredentialVerdicts::maySend(const URLProtectionSpace& space,
                                 const std::optional<URLCredential>& credential) const {
    return credential && !isRefused(space, *credential);
}

std::optional<CredentialVerdicts::Accepted> CredentialVerdicts::acceptedFor(const URL& url) const {
    std::lock_guard lock(mutex_);
    auto found = servers_.find(serverKey(url.scheme(), url.host(), url.effectivePort(), false));
    if (found == servers_.end()) return std::nullopt;
    return found->second.accepted;
}

void CredentialVerdicts::resetForTesting() {
    std::lock_guard lock(mutex_);
    servers_.clear();
}

}  // namespace hv
