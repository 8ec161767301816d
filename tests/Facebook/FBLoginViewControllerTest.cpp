// The Facebook set-up page: its texts and colours, what its buttons do in
// each state, and when leaving it rebuilds the menus.
#include <gtest/gtest.h>

#include "Classes/Facebook/FBLoginViewController.h"
#include "FacebookSessionTest.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/ViewRenderer.h"

namespace hv {
namespace {

// Shows the Facebook set-up page in a navigation controller and works it as a user would, finding
// buttons by their labels and tapping them. What a tap does depends on two separate things, the
// stored enabled flag and the session of the shared HVFacebook, and the tests set these apart from
// each other. The results are read from labels, alerts, requests at the fake site and the number
// of menu rebuilds. State outlives a page, so a test that loops shows a new page for each state.
class FBLoginViewControllerTest : public FacebookSessionTest {
protected:
    // The page and its navigation are released first, while what the base class set up is still
    // there.
    void TearDown() override {
        navigation.reset();
        page.reset();
        FacebookSessionTest::TearDown();
    }
    void showPage() {
        page = std::make_shared<FBLoginViewController>("Facebook Setup", Value());
        navigation = showInNavigation(*window, page);
    }
    void enable() { AppState::add(Value::boolean(true), HVFacebook::kEnabledKey); }
    // Pushing an empty controller makes the page disappear; the fixture still holds it, so it
    // isn't destroyed by that.
    void leavePage() { navigation->pushViewController(std::make_shared<ViewController>(), false); }
    bool tap(const std::string& label) {
        // A label that isn't found gives false, so a missing button fails the test instead of
        // being followed through a null pointer.
        View* found = driver->findByLabel(label);
        return found && driver->tap(*found);
    }

    std::shared_ptr<FBLoginViewController> page;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(FBLoginViewControllerTest, TheStatusTellsTheStateInGreenOrRedOnTheLightBlue) {
    // Disabled has to come first, as nothing in the loop takes the flag back. The page is made
    // anew because its status is set only when it appears.
    for (bool enabled : {false, true}) {
        if (enabled) enable();
        showPage();
        const char* status = enabled ? "Facebook enabled" : "Facebook disabled";
        EXPECT_EQ(page->statusLabel()->text(), status);
        expectColorNear(page->statusLabel()->textColor(), enabled ? Color::rgb(0, 0.687, 0) : Color::rgb(1, 0, 0));
        auto image = ViewRenderer::renderToImage(*window);
        // The picture is of the whole window, so a point just inside the page's corner is first
        // converted to window coordinates.
        Point corner = page->view().convertPointTo({4, 4}, window.get());
        expectColorNear(image->pixel(int(corner.x), int(corner.y)), Color::rgb255(243, 247, 252));
    }
    EXPECT_EQ(page->explanationLabel()->text(),
              "If you want to use Facebook with Hovra you need to authorize Hovra for your Facebook Account");
    EXPECT_EQ(page->homeMenuExplanationLabel()->text(),
              "Enable this to show Facebook on the Home menu level instead of in the My Apps menu.");
    EXPECT_EQ(page->homeMenuLabel()->text(), "Show in Home Menu");
    EXPECT_EQ(page->loginButton()->titleLabel().text(), "Authorize");
    EXPECT_EQ(page->logoutButton()->titleLabel().text(), "Log Out");
    EXPECT_FALSE(page->homeMenuSwitch()->isOn());
}

TEST_F(FBLoginViewControllerTest, AuthorizeOpensTheLogInDialogUnlessAlreadyLoggedIn) {
    showPage();
    ASSERT_TRUE(tap("Authorize"));
    auto dialog = HVFacebook::sharedInstance()->loginDialog();
    ASSERT_TRUE(dialog && waitForPage(*dialog, "Log In"));
    ASSERT_TRUE(dialog->webView().activateElement("Log In"));
    ASSERT_TRUE(waitFor([] { return HVFacebook::sharedInstance()->isSessionValid(); }));
    EXPECT_TRUE(gone(*dialog));
    EXPECT_EQ(page->statusLabel()->text(), "Facebook disabled") << "set only as the page appears";

    // The session is valid by now, so this tap must bring up the alert. Getting the same dialog
    // object back proves that no other was made.
    ASSERT_TRUE(tap("Authorize"));
    EXPECT_EQ(HVFacebook::sharedInstance()->loginDialog(), dialog) << "no second log-in";
    EXPECT_NE(driver->findByText("You are already logged in."), nullptr);
    EXPECT_NE(driver->findByText("Log In"), nullptr) << "the alert's title";
}

TEST_F(FBLoginViewControllerTest, LogOutWorksWhileEnabledEvenWithAnExpiredTokenElseSaysSo) {
    showPage();
    // Nothing is enabled yet, so the tap only shows the alert and no request goes out. The alert
    // is closed before the button is tapped again.
    ASSERT_TRUE(tap("Log Out"));
    EXPECT_NE(driver->findByText("You are already logged out."), nullptr);
    EXPECT_TRUE(site.requestsFor("/method/auth.expireSession").empty());
    ASSERT_TRUE(tap("OK"));

    enable();
    HVFacebook::sharedInstance()->setAccessToken("Expired");
    // The token ran out a second ago, so the session is not valid. Log Out must go by the enabled
    // flag and still tell the site, clear the flag and rebuild the menus once.
    HVFacebook::sharedInstance()->setExpirationDate(Clock::shared().date() - 1);
    ASSERT_TRUE(tap("Log Out"));
    EXPECT_EQ(driver->findByText("You are already logged out."), nullptr);
    EXPECT_FALSE(HVFacebook::isEnabled());
    EXPECT_EQ(rebuilds.count, 1);
    ASSERT_TRUE(site.waitForRequestTo("/method/auth.expireSession"));
}

TEST_F(FBLoginViewControllerTest, LeavingRebuildsTheMenusOnlyAfterANetChangeWhileEnabled) {
    struct Case {
        bool enabled;
        int toggles;
        int rebuilds;
    };
    // Two taps bring the switch back to where it began, so there is no net change and no rebuild.
    // One tap rebuilds once when enabled and not at all when disabled.
    for (const Case& each : {Case{true, 2, 0}, Case{true, 1, 1}, Case{false, 1, 0}}) {
        // The last row needs Facebook disabled after two rounds that enabled it, so every round
        // starts from a forgotten session.
        forgetSession();
        rebuilds.count = 0;
        if (each.enabled) enable();
        showPage();
        for (int toggle = 0; toggle < each.toggles; ++toggle) ASSERT_TRUE(tap("Show in Home Menu"));
        // The choice is stored with the tap, before the page is left; only the rebuild waits for
        // that. An odd number of taps leaves it on.
        EXPECT_EQ(AppState::get(HVFacebook::kOnHomeKey).boolValue(), each.toggles % 2 == 1);
        leavePage();
        EXPECT_EQ(rebuilds.count, each.rebuilds) << each.enabled << " " << each.toggles;
    }
}

}  // namespace
}  // namespace hv
