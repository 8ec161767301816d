#include <string>
#include <vector>

#include "Platform/UI/AlertView.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TabBarControllerDelegate.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewDriver.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A screen that writes its appearance calls into a shared log.
class LoggingController : public ViewController {
public:
    LoggingController(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
        navigationItem().setTitle(name_);
    }
    void viewDidLoad() override { log_.push_back(name_ + " load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class ControllerTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    void TearDown() override {
        driver.reset();
        UITest::TearDown();
    }
    std::shared_ptr<LoggingController> screen(const std::string& name) {
        return std::make_shared<LoggingController>(name, log);
    }
    // Puts the navigation controller on the window, as a container would.
    std::shared_ptr<NavigationController> shownNavigation(std::shared_ptr<ViewController> root) {
        auto navigation = std::make_shared<NavigationController>(std::move(root));
        navigation->view().setFrame(window->bounds());
        navigation->viewWillAppear(false);
        window->addSubview(navigation->viewPointer());
        navigation->viewDidAppear(false);
        log.clear();
        return navigation;
    }

    std::vector<std::string> log;
    std::unique_ptr<ViewDriver> driver;
};

TEST_F(ControllerTest, PushAndPopSendTheAppearanceCallsInOrderAndShowTheTopTitle) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    auto second = screen("second");
    navigation->pushViewController(second, true);
    EXPECT_EQ(log, (std::vector<std::string>{"second load", "root willDisappear", "second willAppear",
                                             "root didDisappear", "second didAppear"}));
    EXPECT_EQ(navigation->navigationBar().title(), "second");
    EXPECT_EQ(second->navigationController(), navigation.get());
    EXPECT_TRUE(second->view().window());
    EXPECT_FALSE(root->view().window());

    // The back button carries the title of the screen below and pops.
    log.clear();
    View* back = driver->findByLabel("root");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(driver->tap(*back)) << driver->problem();
    EXPECT_EQ(log, (std::vector<std::string>{"second willDisappear", "root willAppear", "second didDisappear",
                                             "root didAppear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
}

TEST_F(ControllerTest, PopToRootReturnsThePoppedScreensAndAStackOffAWindowSendsNoCalls) {
    auto navigation = std::make_shared<NavigationController>(screen("root"));
    navigation->pushViewController(screen("a"), false);
    navigation->pushViewController(screen("b"), false);
    EXPECT_TRUE(log.empty());
    navigation->view();
    log.clear();
    auto popped = navigation->popToRootViewControllerAnimated(false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0]->navigationItem().title(), "a");
    EXPECT_EQ(log, std::vector<std::string>{"root load"});
    EXPECT_EQ(navigation->topViewController()->navigationItem().title(), "root");
}

TEST_F(ControllerTest, BarItemsFollowTheTopScreenAndTheHiddenBarGivesItsRoomToTheContent) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    int done = 0;
    root->navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, [&](BarButtonItem&) { ++done; }));
    View* button = driver->findByLabel("Done");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(driver->tap(*button)) << driver->problem();
    EXPECT_EQ(done, 1);
    auto onWindow = [&] { return root->view().convertRectTo(root->view().bounds(), window.get()); };
    EXPECT_EQ(onWindow().origin.y, NavigationBar::kHeight);
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ(onWindow().origin.y, 0);
    EXPECT_EQ(onWindow().size.height, window->bounds().size.height);
}

TEST_F(ControllerTest, AFormSheetIsCentredOverADimmedWindowUntilItIsDismissed) {
    auto presenter = shownNavigation(screen("root"));
    auto sheet = screen("sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter->presentModalViewController(sheet, true);
    EXPECT_EQ(presenter->modalViewController(), sheet);
    Rect frame = sheet->view().frame();
    EXPECT_EQ(frame.size.width, 540);
    EXPECT_EQ(frame.size.height, 620);
    EXPECT_EQ(sheet->view().convertRectTo(sheet->view().bounds(), window.get()).midX(), window->bounds().midX());
    EXPECT_EQ(log, (std::vector<std::string>{"sheet load", "sheet willAppear", "sheet didAppear"}));
    // A second modal is refused while one is up.
    presenter->presentModalViewController(screen("other"), false);
    EXPECT_EQ(presenter->modalViewController(), sheet);

    // The sheet dismisses itself through its presenter.
    sheet->dismissModalViewControllerAnimated(true);
    EXPECT_EQ(presenter->modalViewController(), nullptr);
    EXPECT_FALSE(sheet->view().window());
    EXPECT_EQ(driver->findByLabel("ModalBackdrop"), nullptr);
}

TEST_F(ControllerTest, APopoverSitsOnAnAllowedSideAndTellsOnlyTheUsersDismissal) {
    auto anchorView = std::make_shared<View>(Rect{100, 600, 200, 40});
    window->addSubview(anchorView);
    PopoverController popover(screen("menu"));
    popover.setPopoverContentSize({300, 400});
    int dismissed = 0;
    popover.setDidDismissHandler([&](PopoverController&) { ++dismissed; });

    // Below the anchor there is no room: the popover goes above it.
    popover.presentPopoverFromRect(anchorView->bounds(), *anchorView, PopoverArrowUp | PopoverArrowDown, true);
    ASSERT_TRUE(popover.isPopoverVisible());
    EXPECT_EQ(popover.arrowDirection(), PopoverArrowDown);
    Rect shown = popover.contentViewController()->view().convertRectTo(
        popover.contentViewController()->view().bounds(), window.get());
    EXPECT_EQ(shown.size.width, 300);
    EXPECT_LE(shown.maxY(), 600);
    popover.dismissPopoverAnimated(true);
    EXPECT_EQ(dismissed, 0);

    popover.presentPopoverFromRect(anchorView->bounds(), *anchorView, PopoverArrowAny, true);
    View* catcher = driver->findByLabel("PopoverDismiss");
    ASSERT_NE(catcher, nullptr);
    ASSERT_TRUE(driver->tap(*catcher)) << driver->problem();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(popover.isPopoverVisible());
}

TEST_F(ControllerTest, AnAlertTellsTheIndexOfTheTappedButtonAndCloses) {
    auto alert = std::make_shared<AlertView>("Title", "Message", "No", std::vector<std::string>{"Yes"});
    int clicked = -1;
    alert->setClickedHandler([&](AlertView&, int index) { clicked = index; });
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    View* yes = driver->findByLabel("Yes");
    ASSERT_NE(yes, nullptr);
    ASSERT_TRUE(driver->tap(*yes)) << driver->problem();
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(alert->isVisible());
}

class PickRecorder : public TabBarControllerDelegate {
public:
    void tabBarControllerDidSelectViewController(ViewController&, ViewController& selected) override {
        picks.push_back(&selected);
    }
    std::vector<ViewController*> picks;
};

TEST_F(ControllerTest, TabsPastTheFifthLiveInTheMoreListAndTheUsersPicksAreTold) {
    TabBarController tabs;
    PickRecorder delegate;
    tabs.setDelegate(&delegate);
    std::vector<std::shared_ptr<ViewController>> screens;
    for (const char* title : {"One", "Two", "Three", "Four", "Five", "Six"}) {
        screens.push_back(screen(title));
        screens.back()->tabBarItem().title = title;
    }
    tabs.view().setFrame(window->bounds());
    window->addSubview(tabs.viewPointer());
    tabs.setViewControllers(screens);
    ASSERT_NE(tabs.moreNavigationController(), nullptr);
    EXPECT_EQ(tabs.tabBar().subviews().size(), 5u);
    EXPECT_EQ(driver->findByLabel("Five"), nullptr);  // only in the More list, not shown

    log.clear();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Two"))) << driver->problem();
    EXPECT_EQ(tabs.selectedViewController(), screens[1].get());
    EXPECT_EQ(log, (std::vector<std::string>{"One willDisappear", "Two load", "Two willAppear", "One didDisappear",
                                             "Two didAppear"}));
    ASSERT_TRUE(driver->tap(*driver->findByLabel("More"))) << driver->problem();
    View* six = driver->findByLabel("Six");
    ASSERT_NE(six, nullptr);
    ASSERT_TRUE(driver->tap(*six)) << driver->problem();
    EXPECT_EQ(tabs.selectedViewController(), screens[5].get());
    EXPECT_EQ(tabs.moreNavigationController()->topViewController(), screens[5].get());
    EXPECT_EQ(delegate.picks, (std::vector<ViewController*>{screens[1].get(), tabs.moreNavigationController()}));

    // A new list keeps the selected screen; five screens need no More.
    tabs.setViewControllers({screens[0], screens[1]});
    EXPECT_EQ(tabs.selectedIndex(), 0u);
    tabs.setSelectedViewController(screens[1]);
    EXPECT_EQ(tabs.selectedIndex(), 1u);
    EXPECT_EQ(tabs.moreNavigationController(), nullptr);
    EXPECT_EQ(tabs.tabBar().subviews().size(), 2u);
    EXPECT_FALSE(screens[5]->view().window());
}

// The application object's delegate calls, in the platform's order.
class LoggingDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching() override { return log("launch"), true; }
    void willResignActive() override { log("resign"); }
    void didEnterBackground() override { log("background"); }
    void willEnterForeground() override { log("foreground"); }
    void didBecomeActive() override { log("active"); }
    void willTerminate() override { log("terminate"); }
    bool handleOpenURL(const std::string& url) override { return log("open " + url), true; }
    void log(const std::string& call) { calls.push_back(call); }
    std::vector<std::string> calls;
};

TEST(SharedApplicationTest, TheLifeCycleReachesTheDelegateInOrder) {
    LoggingDelegate delegate;
    SharedApplication& application = SharedApplication::shared();
    application.setDelegate(&delegate);
    EXPECT_TRUE(application.launch());
    application.enterForeground();  // not in the background: nothing
    application.enterBackground();
    application.enterBackground();
    application.enterForeground();
    EXPECT_TRUE(application.openURLFromOutside("hovra://x"));
    application.terminate();
    application.setDelegate(nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                        "active", "open hovra://x", "terminate"}));
}

TEST(PasteboardTest, TheTextIsKeptInTheDataDirectory) {
    Pasteboard& pasteboard = Pasteboard::general();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("http://example.org/a b");
    EXPECT_EQ(pasteboard.string(), "http://example.org/a b");
}

}  // namespace
}  // namespace hv
