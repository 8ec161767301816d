#pragma once

#include <memory>
#include <optional>

#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/URLCredential.h"

namespace hv {

class HVServer;

// What the connection asks of the application's password prompt: it takes a
// server's authentication challenge, with the proposed credential, and later
// answers or cancels it itself. The prompt's screen lives above the server
// model; the application delegate hands it out (showPasswordQuest). Main
// thread only.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual void setServer(HVServer* server, std::shared_ptr<URLAuthenticationChallenge> challenge,
                           std::optional<URLCredential> credential) = 0;

    // The prompt, when one can be shown now; nullptr otherwise (the
    // challenge is then cancelled).
    static PasswordPrompt* show();
};

}  // namespace hv
