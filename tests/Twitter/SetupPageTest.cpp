/*
 * Exercises the set-up page shared by the services and the cover shown while work is in progress,
 * inside a driven window. A small subclass fills in the page's texts and records the actions it
 * receives, so taps made through the driver can be checked as a list of strings. The fixture
 * builds a fresh page in a navigation controller for each test. Layout is checked twice: through
 * the view tree, and by sampling pixels of the rendered window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/LoginViewController.h"
#include "Classes/Twitter/ProgressViewController.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/ViewRenderer.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// A service's set-up page as a refinement makes it: its texts, and the
// actions it was asked for.
class ServiceSetupPage : public LoginViewController {
public:
    using LoginViewController::LoginViewController;
    void viewDidLoad() override {
        // The base version runs first because the labels filled below are reached through its
        // accessors, and so nothing it sets can replace these texts.
        LoginViewController::viewDidLoad();
        statusLabel()->setText("Service disabled");
        explanationLabel()->setText("If you want to use the service with Hovra you need to authorize Hovra");
        homeMenuExplanationLabel()->setText("Enable this to show the service on the Home menu level.");
    }
    void logIn() override { actions.push_back("logIn"); }
    void logOut() override { actions.push_back("logOut"); }
    // Records the state the switch has when the action arrives. Two toggles from off must
    // therefore give "on" and then "off", which shows the action runs after the switch has
    // changed.
    void changeHomeMenuState() override { actions.push_back(homeMenuSwitch()->isOn() ? "on" : "off"); }

    std::vector<std::string> actions;
};

class SetupPageTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        page = std::make_shared<ServiceSetupPage>("Service Setup", Value());
        navigation = showInNavigation(*window, page);
    }
    // Lets go of the navigation controller and the page before the base fixture tears down what
    // they were shown in, the reverse of SetUp().
    void TearDown() override {
        navigation.reset();
        page.reset();
        DrivenUITest::TearDown();
    }

    std::shared_ptr<ServiceSetupPage> page;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(SetupPageTest, TheFormScrollsInsideThePageWithItsButtonsAndSwitchOnTheLightBlue) {
    EXPECT_EQ(page->navigationItem().title(), "Service Setup");
    // The page's own view must be the scroll view, not a plain view holding one. The cast gives
    // null otherwise, and the test stops before using it.
    auto* scroll = dynamic_cast<ScrollView*>(&page->view());
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(page->contentView(), nullptr);
    EXPECT_EQ(page->contentView()->superview(), scroll);
    EXPECT_EQ(scroll->contentSize(), page->contentView()->frame().size);
    EXPECT_EQ(scroll->autoresizingMask(), unsigned(FlexibleWidth | FlexibleHeight));
    EXPECT_EQ(page->loginButton()->accessibilityLabel(), "Authorize");
    EXPECT_EQ(page->logoutButton()->accessibilityLabel(), "Log Out");
    EXPECT_EQ(page->homeMenuSwitch()->accessibilityLabel(), "Show in Home Menu");
    EXPECT_EQ(page->homeMenuLabel()->text(), "Show in Home Menu");
    for (View* part : std::vector<View*>{page->statusLabel(), page->explanationLabel(), page->homeMenuLabel(),
                                         page->homeMenuExplanationLabel(), page->loginButton(),
                                         page->logoutButton(), page->homeMenuSwitch()}) {
        EXPECT_TRUE(part->isDescendantOf(page->contentView()));
    }

    auto image = ViewRenderer::renderToImage(*window);
    // The image covers the whole window, so a point of the page has to be converted to window
    // coordinates before its pixel is read.
    Point corner = page->view().convertPointTo({4, 4}, window.get());
    expectColorNear(image->pixel(int(corner.x), int(corner.y)), Color::rgb255(243, 247, 252));
    Rect below = page->contentView()->frame();
    // Twenty points below the lower edge of the form lies the page's own background, which must
    // have the same colour as the corner.
    Point under = page->view().convertPointTo({below.midX(), below.maxY() + 20}, window.get());
    expectColorNear(image->pixel(int(under.x), int(under.y)), Color::rgb255(243, 247, 252));
}

TEST_F(SetupPageTest, TheButtonsAndTheSwitchReachTheRefinementsActions) {
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Authorize")));
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Log Out")));
    ASSERT_TRUE(driver->toggleSwitch(*page->homeMenuSwitch()));
    ASSERT_TRUE(driver->toggleSwitch(*page->homeMenuSwitch()));
    // One list for all the actions also checks their order, and that no tap reached two of them.
    EXPECT_EQ(page->actions, (std::vector<std::string>{"logIn", "logOut", "on", "off"}));
}

TEST_F(SetupPageTest, RefreshingTheHomeMenuWithoutACurrentServerDoesNothing) {
    // Nothing can be compared here: the test passes when the call returns without a server to work
    // on.
    page->refreshHomeMenu();
    SUCCEED();
}

TEST_F(SetupPageTest, TheProgressCoverSpinsOnlyWhileItShowsAndComesAgain) {
    auto progress = std::make_shared<ProgressViewController>();
    View& over = page->view();
    progress->start(over);
    EXPECT_EQ(progress->view().superview(), &over);
    EXPECT_EQ(progress->view().frame(), over.bounds());
    ASSERT_NE(progress->myActivityIndicator(), nullptr);
    EXPECT_TRUE(progress->myActivityIndicator()->isAnimating());
    progress->stop();
    EXPECT_EQ(progress->view().superview(), nullptr);
    EXPECT_FALSE(progress->myActivityIndicator()->isAnimating());
    // A second stop without a start in between must be harmless, and the same object must spin
    // again when started afterwards.
    progress->stop();
    progress->start(over);
    EXPECT_TRUE(progress->myActivityIndicator()->isAnimating());
    progress->stop();
}

}  // namespace
}  // namespace hv
