#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/URLCredential.h"

namespace hv {

// What the connection asks of the application's password prompt: it takes
// the authentication challenge of the object that asked (a server, which
// only the prompt's screen knows as one), with the proposed credential, and
// later answers or cancels it itself. The prompt's screen lives above the
// server model; the application delegate hands it out (showPasswordQuest).
// Main thread only.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // The server is watched, not kept: it may go while the prompt is up.
    virtual void setServer(std::weak_ptr<Object> server, std::shared_ptr<URLAuthenticationChallenge> challenge,
                           std::optional<URLCredential> credential) = 0;

    // The prompt, when one can be shown now; nullptr otherwise (the
    // challenge is then cancelled): the running delegate's.
    static PasswordPrompt* show();
    // What a delegate without a prompt of its own shows (tests); until a
    // provider is installed none can be shown.
    [[nodiscard]] static Registration setProvider(std::function<PasswordPrompt*()> provider);
    static PasswordPrompt* provided();

    static void resetForTesting();
};

}  // namespace hv
