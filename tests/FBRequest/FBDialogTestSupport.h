/*
 * Gives the Facebook dialog tests their recorders and a fixture with a window, a fake site and a
 * client. The recorders turn delegate calls into text lines, which a case compares in order. A
 * case moves time in two ways: waitFor() runs the main loop until a page or a redirect has
 * arrived, while advance() moves the driven clock for animations.
 */
#pragma once

#include <string>
#include <vector>

#include "Classes/FBRequest/FBDialogDelegate.h"
#include "Classes/FBRequest/FBSessionDelegate.h"
#include "Classes/FBRequest/Facebook.h"
#include "Platform/Net/HTTPCookieStorage.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/WebView.h"
#include "tests/UI/UITestSupport.h"
#include "tests/support/FakeFacebookSite.h"
#include "tests/support/Patience.h"

namespace hv {

// What a dialog tells its delegate, as lines.
class RecordingDialogDelegate : public FBDialogDelegate {
public:
    void dialogDidComplete(FBDialog&) override { events.push_back("complete"); }
    void dialogCompleteWithUrl(const std::string& url) override { events.push_back("complete with " + url); }
    // A missing URL is written as "none", which keeps it apart from an empty one.
    void dialogDidNotCompleteWithUrl(const std::optional<std::string>& url) override {
        events.push_back("not complete with " + url.value_or("none"));
    }
    void dialogDidNotComplete(FBDialog&) override { events.push_back("not complete"); }
    void dialogDidFailWithError(FBDialog&, const Error& error) override {
        // Without an error_msg the line ends in the space after the code, as in "fail
        // facebookErrDomain 4 ".
        events.push_back("fail " + error.domain() + " " + std::to_string(error.code()) + " " +
                         error.userInfo()["error_msg"].stringValue());
    }
    // The question is recorded whatever the answer, so a case can see that a refused link was
    // asked about.
    bool dialogShouldOpenURLInExternalBrowser(FBDialog&, const std::string& url) override {
        events.push_back("open outside " + url);
        return opensOutside;
    }
    bool opensOutside = true;
    std::vector<std::string> events;
};

class RecordingSessionDelegate : public FBSessionDelegate {
public:
    void fbDidLogin() override { events.push_back("login"); }
    void fbDidNotLogin(bool cancelled) override { events.push_back(cancelled ? "cancelled" : "failed"); }
    void fbDidLogout() override { events.push_back("logout"); }
    std::vector<std::string> events;
};

// A window on the driven clock, the fake site behind every Facebook role,
// no cookies from before, the screen in landscape.
class FacebookUITest : public DrivenUITest {
protected:
    // The base comes first, and the site must be running before it can serve the roles.
    void SetUp() override {
        DrivenUITest::SetUp();
        ASSERT_TRUE(site.start());
        roles = site.serveAllRoles();
        HTTPCookieStorage::shared().clear();
    }
    // The client goes first, while the window and the site still exist. The screen and the cookies
    // are shared by the process, so a rotation or a login must not reach the next case.
    void TearDown() override {
        facebook.reset();
        Screen::mainScreen().rotate(InterfaceOrientation::LandscapeLeft);
        DrivenUITest::TearDown();
        HTTPCookieStorage::shared().clear();
    }
    bool waitFor(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, kPatience); }
    // The dialog's page has loaded (its title shows in the title bar).
    bool waitForPage(FBDialog& dialog, const std::string& title) {
        // The title alone is not enough, as it can show while the page is still loading.
        return waitFor([&] { return dialog.title() == title && !dialog.webView().isLoading(); });
    }
    // The dialog has faded and left the window with its background.
    bool gone(FBDialog& dialog) {
        // Advances the driven clock by half a second itself, so a case calls it once the dialog is
        // already closing.
        advance(0.5);
        return !dialog.superview() && !dialog.modalBackgroundView().superview();
    }

    FakeFacebookSite site;
    // Declared after the site, so it is destroyed before it and the roles are given up while the
    // site still exists.
    Registration roles;
    // Requests carry this number as app_id, and the feed dialog's case compares it, so the two
    // must change together.
    std::shared_ptr<Facebook> facebook = std::make_shared<Facebook>("482915730046621");
    std::shared_ptr<RecordingDialogDelegate> dialogDelegate = std::make_shared<RecordingDialogDelegate>();
    std::shared_ptr<RecordingSessionDelegate> session = std::make_shared<RecordingSessionDelegate>();
};

}  // namespace hv
