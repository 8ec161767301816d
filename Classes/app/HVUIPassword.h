#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/appstate/PasswordPrompt.h"
#include "Platform/UI/ViewController.h"

namespace hv {

class HVServer;
class TextField;

// The password prompt (interface file "PasswordQuest"): it keeps a server's
// authentication challenge until the user answers it with a user name and
// password (Done, or Return in the password field) or cancels. The
// application delegate hands the one prompt out and presents it in its
// navigation controller. Main thread only, as the server and the connection
// it answers.
class HVUIPassword : public ViewController, public PasswordPrompt {
public:
    HVUIPassword();

    // Keeps the server and the challenge and shows the server's address; the
    // credential, when given, fills the fields (the password only when it
    // has one); without one the fields keep what they held.
    void setServer(std::weak_ptr<Object> server, std::shared_ptr<URLAuthenticationChallenge> challenge,
                   std::optional<URLCredential> credential) override;
    // Done: answers with the typed user name and password.
    void done();
    // Answers the challenge with a permanent credential of the user and
    // password, hands it to the challenging server and its streaming
    // connection, and closes the prompt. Typed, the credential may be sent
    // even if the server refused it before.
    void confirm(const std::string& user, const std::string& password);
    // Cancels the challenge and closes the prompt; the fields keep their text.
    void cancel();

    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The server that asked; nullptr once it is gone.
    HVServer* server() const { return server_.lock().get(); }
    std::string user();
    std::string password();
    const std::shared_ptr<URLAuthenticationChallenge>& challenge() const { return challenge_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    TextField& field(int tag);
    void close();

    std::shared_ptr<URLAuthenticationChallenge> challenge_;
    bool active_ = false;
    // Watched, not kept: a server may go while its prompt is up.
    std::weak_ptr<HVServer> server_;
};

}  // namespace hv
