/*
 * Takes one authentication challenge from the prompt to its answer. setServer stores the challenge
 * with the server that asked and fills the fields; Done and Return in the password field both lead
 * to confirm, the Cancel button to cancel. Each of these two drops the challenge and closes the
 * page. The text fields are not members but are looked up by tag in the view whenever they are
 * needed.
 */
#include "HVUIPassword.h"

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/StringTable.h"
#include "LaunchInterfaceFiles.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/View.h"

namespace hv {

namespace {

// These must match the tags of the views in the interface file.
constexpr int kPromptTag = 2;
constexpr int kAddressTag = 3;
constexpr int kUserTag = 4;
constexpr int kPasswordTag = 5;

std::string passwordTitle() { return StringTable::text("SETUP_PASSWORD", "Password"); }

}  // namespace

HVUIPassword::HVUIPassword() : ViewController("PasswordQuest") { LaunchInterfaceFiles::registerAll(); }

// The cast is unchecked, so the tag passed in must belong to a text field that exists in the view.
TextField& HVUIPassword::field(int tag) { return static_cast<TextField&>(*view().viewWithTag(tag)); }

std::string HVUIPassword::user() { return field(kUserTag).text(); }

std::string HVUIPassword::password() { return field(kPasswordTag).text(); }

void HVUIPassword::viewDidLoad() {
    if (NavigationController* navigation = navigationController())
        navigation->navigationBar().setTintColor(Color::rgb255(145, 181, 225));
    navigationItem().setTitle(passwordTitle());
    navigationItem().setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, this, [this](BarButtonItem&) { cancel(); }));
    navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, this, [this](BarButtonItem&) { done(); }));
    // Both fields grow by 10 in height and keep their origin and width: a height of 30 becomes 40.
    for (int tag : {kUserTag, kPasswordTag}) {
        TextField& text = field(tag);
        Rect frame = text.frame();
        text.setFrame({frame.origin, {frame.size.width, frame.size.height + 10}});
        text.setFont(Font::boldSystemFontOfSize(16));
    }
    // Return moves from the user name to the password; in the password it answers.
    TextFieldDelegate toPassword;
    // The result is negated: once the password field has taken the focus, the answer to Return is
    // false; if it refuses the focus, the answer is true.
    toPassword.shouldReturn = [this](TextField&) { return !field(kPasswordTag).becomeFirstResponder(); };
    field(kUserTag).setDelegate(std::move(toPassword));
    TextFieldDelegate answer;
    answer.shouldReturn = [this](TextField&) {
        done();
        return true;
    };
    field(kPasswordTag).setDelegate(std::move(answer));
    static_cast<Label&>(*view().viewWithTag(kPromptTag))
        .setText(StringTable::text("Please enter username and password for server",
                                                       "Please enter username and password for server"));
}

// Typing starts in the user name each time the page appears, even when setServer has already
// filled that field.
void HVUIPassword::viewWillAppear(bool) { field(kUserTag).becomeFirstResponder(); }

void HVUIPassword::setServer(std::weak_ptr<Object> server, std::shared_ptr<URLAuthenticationChallenge> challenge,
                             std::optional<URLCredential> credential) {
    // The prompt's interface passes a plain Object. If it is gone or is not an HVServer, the
    // address stays blank and confirm answers the challenge alone.
    std::shared_ptr<HVServer> asked = std::dynamic_pointer_cast<HVServer>(server.lock());
    server_ = asked;
    static_cast<Label&>(*view().viewWithTag(kAddressTag)).setText(asked ? asked->urlIdentity() : std::string());
    challenge_ = std::move(challenge);
    field(kUserTag).setPlaceholder(StringTable::text("SETUP_USERNAME", "Username"));
    field(kPasswordTag).setPlaceholder(passwordTitle());
    if (!credential) return;
    if (credential->hasPassword()) field(kPasswordTag).setText(credential->password());
    field(kUserTag).setText(credential->user());
}

void HVUIPassword::done() { confirm(user(), password()); }

void HVUIPassword::confirm(const std::string& user, const std::string& password) {
    URLCredential credential(user, password, URLCredential::Persistence::Permanent);
    if (challenge_) {
        // Typed, it may go to the server again, even as one it refused.
        CredentialVerdicts::shared().givenByUser(challenge_->protectionSpace(), credential);
        // Comes after givenByUser, so that a credential refused earlier already counts as typed
        // again when the sender uses it.
        if (auto sender = challenge_->sender()) sender->useCredential(credential, *challenge_);
    }
    // The server that asked, which need not be the current one.
    if (auto server = server_.lock()) {
        // This part does not depend on a challenge: without one, the server and its stream, if it
        // has one, still get the credential.
        if (HVNotificationStream* stream = server->notificationStream()) stream->setCredentials(credential);
        server->setURLCredential(credential);
    }
    // Dropped so that a second Done or Cancel cannot answer the same challenge again.
    challenge_.reset();
    close();
}

void HVUIPassword::cancel() {
    if (challenge_) {
        // Only the challenge's sender hears of the cancelling; the server and its stream keep the
        // credentials they have.
        if (auto sender = challenge_->sender()) sender->cancelAuthenticationChallenge(*challenge_);
    }
    challenge_.reset();
    close();
}

void HVUIPassword::close() {
    // Cleared before the dismissal, so that code run by it already sees the prompt as inactive.
    active_ = false;
    // Inside a navigation controller it is the controller that was presented, so that is what must
    // be dismissed.
    if (ViewController* parent = navigationController()) {
        parent->dismissModalViewControllerAnimated(true);
    } else {
        dismissModalViewControllerAnimated(true);
    }
}

}  // namespace hv
