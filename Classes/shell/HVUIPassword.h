#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/shell/PasswordPrompt.h"

namespace hv {

class HVServer;

// The password prompt: it keeps a server's authentication challenge until
// the user confirms a user name and password or cancels. Its screen belongs
// to the user interface; this is the part the connection relies on. Main
// thread only, as the server and the connection it answers.
class HVUIPassword : public PasswordPrompt {
public:
    // Keeps the server and the challenge; the credential, when given, fills
    // the fields (the password only when it has one).
    void setServer(HVServer* server, std::shared_ptr<URLAuthenticationChallenge> challenge,
                   std::optional<URLCredential> credential) override;
    // Answers the challenge with a permanent credential of the typed user and
    // password, hands it to the current server's streaming connection and to
    // the kept server, and closes the prompt.
    void confirm(const std::string& user, const std::string& password);
    // Cancels the challenge and closes the prompt.
    void cancel();

    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    HVServer* server() const { return server_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::shared_ptr<URLAuthenticationChallenge>& challenge() const { return challenge_; }

private:
    HVServer* server_ = nullptr;
    std::shared_ptr<URLAuthenticationChallenge> challenge_;
    std::string user_;
    std::string password_;
    bool active_ = false;
};

}  // namespace hv
