#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Net/URL.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"

namespace hv {

// What each server (scheme, host and port) said of the credentials sent to
// it in this run. The last one it accepted for HTTP Basic goes with every
// later request to it at once, as RFC 7617 §2.2 allows, instead of after a
// 401 each time. One it refused is never sent to it again, whoever holds
// it, until the user gives it anew: a server, or a guard in front of it,
// may lock out a client that keeps trying. Nothing of it is stored: a new
// run tries the stored credentials afresh. Any thread.
class CredentialVerdicts {
public:
    struct Accepted {
        URLProtectionSpace space;
        URLCredential credential;
    };

    // The process's verdicts.
    static CredentialVerdicts& shared();

    // A response other than 401 or 407 to a request that carried the
    // credential. A refused credential stays refused. True when the server
    // had not accepted it yet in this run: the credential storage has yet
    // to keep it, as the space's default.
    bool accepted(const URLProtectionSpace& space, const URLCredential& credential);
    // A 401 or 407 to a request that carried it.
    void refused(const URLProtectionSpace& space, const URLCredential& credential);
    // The user typed it for that server: it may be sent again.
    void givenByUser(const URLProtectionSpace& space, const URLCredential& credential);

    bool isRefused(const URLProtectionSpace& space, const URLCredential& credential) const;
    // There is a credential, and the server has not refused it.
    bool maySend(const URLProtectionSpace& space, const std::optional<URLCredential>& credential) const;
    // The Basic credential to send at once with a request to the URL's server.
    std::optional<Accepted> acceptedFor(const URL& url) const;

    // A new run: nothing heard yet.
    void resetForTesting();

private:
    struct Server {
        std::optional<Accepted> accepted;
        // User names and passwords.
        std::vector<std::pair<std::string, std::string>> refused;

        bool hasRefused(const URLCredential& credential) const;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Server> servers_;
};

}  // namespace hv
