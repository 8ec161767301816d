/*
 * Checks how the app asks for a name and password when a server answers a request with an HTTP
 * Basic challenge. A request is sent to the fake server, the delegate's password controller
 * becomes active, and its sheet slides in over the tab bar controller. A view driver then types or
 * taps in the delegate's window, and the recorder given with the request shows whether a result or
 * an error came back. The cases cover a right answer, a server released meanwhile, a second
 * challenge, cancelling, and another modal that gets in first.
 */
#include <sys/stat.h>

#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/app/HVUIPassword.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/Window.h"
#include "tests/server/RequestTestSupport.h"

namespace hv {
namespace {

// The running delegate in front of a server that wants HTTP Basic
// credentials; the test types into the prompt as the user would.
class PasswordPromptTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        fake.requireBasicAuth("user", "secret");
        fake.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
        delegate = std::make_shared<Hovra4iPadAppDelegate>();
        HovraAppAppDelegate::setAppDelegate(delegate);
        delegate->window().makeKeyAndVisible();
        delegate->window().addSubview(delegate->tabBarController().viewPointer());
        // The driver moves time on through the fixture's own clock in steps of 0.05, so typing and
        // tapping also run the animations and the main loop.
        driver = std::make_unique<ViewDriver>(delegate->window(), [this](TimeInterval t) { advance(t, 0.05); });
    }
    void TearDown() override {
        // The prompt's sheet ends its transition while its window exists.
        advance(1.0, 0.05);
        // The driver was built on the delegate's window, so it goes before the delegate that owns
        // the window.
        driver.reset();
        HovraAppAppDelegate::setAppDelegate(nullptr);
        delegate.reset();
        RequestTest::TearDown();
    }
    // The caller keeps the returned request and the recorder until the answer is in, as the
    // recorder is handed over by plain pointer.
    std::shared_ptr<HVJSONRPCRequest> send(RequestRecorder& to) {
        auto request = HVJSONRPCRequest::create(server.get(), nullptr, Value::array({"version", "?"}), true);
        request->setTarget(&to, to.resultSelector(), to.errorSelector());
        request->call();
        return request;
    }
    // Both halves are needed: a modal may be up that is not the prompt, and the prompt's view
    // counts only once it is in a window.
    bool promptShown() {
        return delegate->tabBarController().modalViewController() && delegate->passwordController().view().window();
    }
    // The newline after the name moves on to the password, and the one after the password submits,
    // with no button tapped. A failed assertion here leaves this helper only, not the test that
    // called it.
    void typeCredentials() {
        ASSERT_TRUE(driver->typeText("user\n")) << driver->problem();
        ASSERT_TRUE(driver->typeText("secret\n")) << driver->problem();
    }

    std::shared_ptr<Hovra4iPadAppDelegate> delegate;
    std::unique_ptr<ViewDriver> driver;
};

TEST_F(PasswordPromptTest, TypedCredentialsAnswerTheServerThatAskedAndAreKeptForTheOwnerOnly) {
    auto other = HVServer::dummyServer("http://127.0.0.1:1");
    // A different server is made current, so a credential stored for the current server instead of
    // the asking one would show up on it below.
    HVServer::setCurrentServer(other.get());
    auto request = send(recorder);
    ASSERT_TRUE(runUntil([&] { return delegate->passwordController().isActive(); }));
    EXPECT_FALSE(promptShown());
    // The controller is active as soon as the challenge arrives, but the sheet needs this half
    // second to appear.
    advance(0.5, 0.05);
    ASSERT_TRUE(promptShown());
    EXPECT_EQ(driver->findByText(server->urlIdentity()) != nullptr, true);
    // The view tagged 4 has the focus when the sheet is up, so the name typed next lands there
    // without a tap.
    EXPECT_EQ(delegate->passwordController().view().viewWithTag(4), delegate->window().firstResponder());

    typeCredentials();
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    EXPECT_EQ(recorder.results.size(), 1u);
    EXPECT_FALSE(promptShown());
    EXPECT_FALSE(delegate->passwordController().isActive());
    ASSERT_TRUE(server->URLCredential());
    EXPECT_EQ(server->URLCredential()->password(), "secret");
    EXPECT_FALSE(other->URLCredential());
    struct stat info {};
    ASSERT_EQ(stat(FileSystem::joinPath(FileSystem::homeDirectory(), "Credentials.plist").c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next challenge is answered with the kept credential, unasked.
    RequestRecorder again;
    auto second = send(again);
    ASSERT_TRUE(runUntil([&] { return again.calls() == 1; }));
    EXPECT_EQ(again.results.size(), 1u);
    EXPECT_FALSE(delegate->passwordController().isActive());
}

// A server that goes while its prompt is up is never touched by the answer.
TEST_F(PasswordPromptTest, AnAnswerAfterTheServerWentTouchesNoServer) {
    auto request = send(recorder);
    ASSERT_TRUE(runUntil([&] { return delegate->passwordController().isActive(); }));
    advance(0.5, 0.05);
    ASSERT_TRUE(promptShown());
    // Dropping the fixture's reference must end the server, so the prompt may not keep it alive;
    // its controller then reports null.
    server.reset();
    EXPECT_EQ(delegate->passwordController().server(), nullptr);
    typeCredentials();
    EXPECT_FALSE(promptShown());
    EXPECT_FALSE(delegate->passwordController().isActive());
    request->cancel();  // its answer is of no interest here
}

// One prompt serves one challenge at a time: the later request fails at once with a connect error
// while the first stays unanswered until the user cancels, which gives it the same error.
TEST_F(PasswordPromptTest, ASecondChallengeWhileThePromptIsUpIsCancelled) {
    auto first = send(recorder);
    ASSERT_TRUE(runUntil([&] { return delegate->passwordController().isActive(); }));
    RequestRecorder second;
    auto other = send(second);
    ASSERT_TRUE(runUntil([&] { return second.calls() == 1; }));
    EXPECT_EQ(second.errors, std::vector<std::string>{"[CONN] Connect error."});
    EXPECT_EQ(recorder.calls(), 0u);

    // Cancel keeps the typed text for the next use.
    advance(0.5, 0.05);
    // No newline follows, so the name is left in its field and nothing is submitted before Cancel.
    ASSERT_TRUE(driver->typeText("someone")) << driver->problem();
    View* cancel = driver->findByLabel("Cancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(driver->tap(*cancel)) << driver->problem();
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"[CONN] Connect error."});
    EXPECT_EQ(delegate->passwordController().user(), "someone");
    EXPECT_FALSE(promptShown());
}

TEST_F(PasswordPromptTest, AModalThatCameFirstCancelsThePromptWhichThenServesTheNextChallenge) {
    auto request = send(recorder);
    ASSERT_TRUE(runUntil([&] { return delegate->passwordController().isActive(); }));
    // The sheet is presented after the prompt became active but before time has moved on to show
    // it, so it takes the modal place first.
    auto sheet = std::make_shared<ViewController>();
    delegate->tabBarController().presentModalViewController(sheet, false);
    advance(0.5, 0.05);
    EXPECT_FALSE(delegate->passwordController().isActive());
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"[CONN] Connect error."});

    // While the modal is up no prompt is handed out; once it is gone it is.
    EXPECT_EQ(delegate->showPasswordQuest(), nullptr);
    sheet->dismissModalViewControllerAnimated(false);
    // A new recorder counts from zero, as the first one already holds the cancelled request's
    // error.
    RequestRecorder next;
    auto second = send(next);
    ASSERT_TRUE(runUntil([&] { return delegate->passwordController().isActive(); }));
    advance(0.5, 0.05);
    ASSERT_TRUE(promptShown());
    typeCredentials();
    ASSERT_TRUE(runUntil([&] { return next.calls() == 1; }));
    EXPECT_EQ(next.results.size(), 1u);
}

}  // namespace
}  // namespace hv
