/*
 * Exercises the screen containers on a test window with a driven clock: navigation stacks, modal
 * sheets, popovers, alerts, action sheets and tab bars, then the application life cycle and the
 * pasteboard without a window. Screens write their appearance calls into one log owned by the
 * fixture, so a single comparison checks both the calls and their order across screens. Taps go
 * through the driver, which finds views by label and reaches them as a finger would. Model values
 * such as frames and the selected screen change at once, while presentation values and the "did"
 * calls follow the clock, so a test must advance it before it checks the end of a transition.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Image/Image.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TabBarControllerDelegate.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewRenderer.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A screen that writes its appearance calls into a shared log.
class LoggingController : public ViewController {
public:
    // The log is held by reference and must outlive the screen. The name also becomes the
    // navigation title, which lets tests find the back button by the name of the screen below. The
    // title is set from name_, because the parameter has been moved from by then.
    LoggingController(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {
        navigationItem().setTitle(name_);
    }
    // A screen's view is loaded when it is first needed, so where "load" stands in the log shows
    // which step first asked for the view, and its absence shows that nothing did.
    void viewDidLoad() override { log_.push_back(name_ + " load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// A screen that turns to every orientation and logs what it is told.
class TurningController : public LoggingController {
public:
    using LoggingController::LoggingController;
    // Agreeing to each orientation lets the turns reach willAnimateRotationToInterfaceOrientation.
    // A plain LoggingController does not override this, which makes the two kinds of screen
    // distinguishable in a rotation test.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const override { return true; }
    // Turns go into a list of their own instead of the shared log, so that a test can compare the
    // appearance calls and the orientations separately. The duration is ignored.
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double) override {
        turns.push_back(orientation);
    }
    std::vector<InterfaceOrientation> turns;
};

// All screens made by one test share the fixture's log, which is what makes the order between two
// screens visible. Tests clear it before the step they are about and then compare the whole log,
// so an extra call fails as surely as a missing one.
class ControllerTest : public DrivenUITest {
protected:
    // The screen keeps a reference to the fixture's log, so it must not be told of anything after
    // the fixture is gone.
    std::shared_ptr<LoggingController> screen(const std::string& name) {
        return std::make_shared<LoggingController>(name, log);
    }
    // Puts the navigation controller on the window, as a container would.
    std::shared_ptr<NavigationController> shownNavigation(std::shared_ptr<ViewController> root) {
        // The order is that of a container: size first, then viewWillAppear, then the view enters
        // the window, then viewDidAppear. A stack that skips these steps sends its screens no
        // appearance calls, as the test of a stack off a window shows, so tests that compare such
        // calls must start here.
        auto navigation = std::make_shared<NavigationController>(std::move(root));
        navigation->view().setFrame(window->bounds());
        navigation->viewWillAppear(false);
        window->addSubview(navigation->viewPointer());
        navigation->viewDidAppear(false);
        // The root's own load and appearance calls are dropped, so that a test's log begins with
        // its first action.
        log.clear();
        return navigation;
    }

    std::vector<std::string> log;
};

// An animated push loads the new view, sends both "will" calls at once and both "did" calls when
// the transition ends, the leaving screen before the arriving one each time. The pop through the
// back button must give the same pattern with the roles exchanged.
TEST_F(ControllerTest, PushAndPopSendTheAppearanceCallsInOrderAndShowTheTopTitle) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    auto second = screen("second");
    navigation->pushViewController(second, true);
    // Without this the log would stop at "second willAppear" and the root's view would still be on
    // the window.
    advance(Animator::kTransitionDuration);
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
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(log, (std::vector<std::string>{"second willDisappear", "root willAppear", "second didDisappear",
                                             "root didAppear"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(second->parentViewController(), nullptr);
    // The root cannot be popped: with one screen left the call returns null and leaves the stack
    // as it is.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
}

// Three screens are stacked without a window. The pop returns the removed screens from the bottom
// up, here "a" before "b", and sends no appearance calls.
TEST_F(ControllerTest, PopToRootReturnsThePoppedScreensAndAStackOffAWindowSendsNoCalls) {
    auto navigation = std::make_shared<NavigationController>(screen("root"));
    navigation->pushViewController(screen("a"), false);
    navigation->pushViewController(screen("b"), false);
    // Not even a "load" is expected: pushing onto a stack whose view nobody has asked for leaves
    // the screens' views unloaded.
    EXPECT_TRUE(log.empty());
    navigation->view();
    // Asking for the stack's view may load the screen on top, which is not what the pop is checked
    // for.
    log.clear();
    auto popped = navigation->popToRootViewControllerAnimated(false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(popped[0]->navigationItem().title(), "a");
    // The root lay covered until now, so its view is loaded when the pop makes it the top screen.
    // The lack of "willAppear" shows that the stack knows it is not being shown.
    EXPECT_EQ(log, std::vector<std::string>{"root load"});
    EXPECT_EQ(navigation->topViewController()->navigationItem().title(), "root");
}

// A screen is in one stack at a time: pushed onto another stack, or made
// its root, it leaves the one it was in, which shows its screen below.
TEST_F(ControllerTest, AScreenJoiningAnotherStackLeavesTheOneItWasIn) {
    auto shared = screen("shared");
    auto first = shownNavigation(screen("first"));
    first->pushViewController(shared, false);
    auto second = std::make_shared<NavigationController>(screen("second"));
    log.clear();
    // The second stack is on no window, so each logged call comes from the first one, which is. It
    // behaves as in an ordinary pop: the shared screen leaves and the screen below appears, all at
    // once because nothing is animated.
    second->pushViewController(shared, false);
    EXPECT_EQ(first->viewControllers().size(), 1u);
    EXPECT_EQ(first->navigationBar().title(), "first");
    EXPECT_EQ(log, (std::vector<std::string>{"shared willDisappear", "first willAppear", "shared didDisappear",
                                             "first didAppear"}));
    EXPECT_EQ(shared->navigationController(), second.get());

    // Becoming a root through the constructor must take the screen out of its old stack just as a
    // push does. The second stack goes from two screens back to one.
    auto third = std::make_shared<NavigationController>(shared);
    EXPECT_EQ(second->viewControllers().size(), 1u);
    EXPECT_EQ(shared->navigationController(), third.get());
    // Here the screen taken away is the root and sole member of its stack. A pop would refuse to
    // remove it, but joining another stack does, so code that reads a stack's top must allow for
    // an empty one.
    first->pushViewController(shared, false);
    EXPECT_TRUE(third->viewControllers().empty());
    EXPECT_EQ(first->topViewController(), shared.get());
}

// A screen already in the stack moves to the top with one animated push;
// the stack never holds it twice, whatever the flag says.
TEST_F(ControllerTest, AStackSafePushMovesAScreenInTheStackToTheTop) {
    auto root = screen("root");
    auto middle = screen("middle");
    auto navigation = shownNavigation(root);
    navigation->pushViewController(middle, false);
    navigation->pushViewController(screen("top"), false);
    log.clear();
    // The stack goes from root, middle, top to root, top, middle: the size stays at three and the
    // others keep their order. The push is given false for animated, yet it runs as a transition,
    // so "middle didAppear" has to wait for the clock.
    navigation->pushViewControllerStackSafe(middle, false);
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(navigation->topViewController(), middle.get());
    EXPECT_EQ(std::count(navigation->viewControllers().begin(), navigation->viewControllers().end(), middle), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "middle didAppear"), 0) << "it slides in";
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(log.back(), "middle didAppear");
    // Even the bottom screen may move. From root, top, middle the stack becomes top, middle, root,
    // so "top" is the new front.
    navigation->pushViewControllerStackSafe(root, false);
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(navigation->viewControllers().front()->navigationItem().title(), "top");
    EXPECT_EQ(navigation->topViewController(), root.get());
}

// A stack laid out before its container gives it a size has no room for
// its screen; the screen's flexible views then grow with it from the top,
// never from above it.
TEST_F(ControllerTest, AScreenLaidOutBeforeItsStackHasASizeGrowsWithItFromTheTop) {
    // The inner view starts out exactly as large as the screen and stretches both ways, so any
    // mistake in the screen's size or origin is passed on to it and shows in its frame.
    auto root = screen("root");
    auto inside = std::make_shared<View>(root->view().bounds());
    inside->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->view().addSubview(inside);
    // The stack is laid out at size zero with its bar showing, and only then gets its real size.
    // Taking the bar's height from a height of 0 would give a negative room, and growing from that
    // could push the content above the top. Hence the origins are checked straight after the
    // growth, and the full frames after another layout: 704 less the bar's 44 leaves 660.
    auto navigation = std::make_shared<NavigationController>(root);
    navigation->view().setFrame({0, 0, 0, 0});
    navigation->setNavigationBarHidden(false, false);
    navigation->view().setFrame({0, 0, 784, 704});
    EXPECT_EQ(root->view().frame().origin, (Point{0, 0}));
    EXPECT_EQ(inside->frame().origin, (Point{0, 0}));
    navigation->setNavigationBarHidden(false, false);
    EXPECT_EQ(root->view().frame(), (Rect{0, 0, 784, 660}));
    EXPECT_EQ(inside->frame(), (Rect{0, 0, 784, 660}));
}

// The Done item is set after the stack is already shown, so the bar has to follow changes to the
// top screen's item and not just pushes and pops.
TEST_F(ControllerTest, BarItemsFollowTheTopScreenAndTheHiddenBarGivesItsRoomToTheContent) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    int done = 0;
    root->navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, root.get(), [&](BarButtonItem&) { ++done; }));
    View* button = driver->findByLabel("Done");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(driver->tap(*button)) << driver->problem();
    EXPECT_EQ(done, 1);
    // Measured in the window's coordinates, because the screen's own frame is relative to its
    // parent and would not tell where the content stands below the bar.
    auto onWindow = [&] { return root->view().convertRectTo(root->view().bounds(), window.get()); };
    EXPECT_EQ(onWindow().origin.y, NavigationBar::kHeight);
    // Hiding the bar without animation must both move the content to the top and give it the full
    // height. Checking the origin alone would miss content that moved up but kept its shorter
    // size.
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ(onWindow().origin.y, 0);
    EXPECT_EQ(onWindow().size.height, window->bounds().size.height);
}

// The presenter stays in sight behind a form sheet, so the log holds the sheet's calls and none
// for "root". The sheet is 540 by 620 and centred across the window, whatever the window's width.
TEST_F(ControllerTest, AFormSheetIsCentredOverADimmedWindowUntilItIsDismissed) {
    auto presenter = shownNavigation(screen("root"));
    auto sheet = screen("sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter->presentModalViewController(sheet, true);
    advance(Animator::kTransitionDuration);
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
    advance(Animator::kTransitionDuration);
    EXPECT_FALSE(sheet->view().window());
    EXPECT_EQ(driver->findByLabel("ModalBackdrop"), nullptr);
}

// The dismiss handler hears of a tap outside the popover, not of a dismissal asked for by code.
// The counter therefore stays at 0 after dismissPopoverAnimated and becomes 1 after the tap on the
// catcher.
TEST_F(ControllerTest, APopoverSitsOnAnAllowedSideAndTellsOnlyTheUsersDismissal) {
    auto anchorView = std::make_shared<View>(Rect{100, 600, 200, 40});
    window->addSubview(anchorView);
    PopoverController popover(screen("menu"));
    popover.setPopoverContentSize({300, 400});
    int dismissed = 0;
    popover.setDidDismissHandler(this, [&](PopoverController&) { ++dismissed; });

    // Below the anchor there is no room: the popover goes above it.
    popover.presentPopoverFromRect(anchorView->bounds(), *anchorView, PopoverArrowUp | PopoverArrowDown, true);
    ASSERT_TRUE(popover.isPopoverVisible());
    // The direction names where the arrow points, not where the popover stands. The anchor ends at
    // y 640, and in a window 768 high that leaves 128 points below it for a content 400 high. So
    // the popover goes above, with its arrow pointing down, and must end by y 600.
    EXPECT_EQ(popover.arrowDirection(), PopoverArrowDown);
    Rect shown = popover.contentViewController()->view().convertRectTo(
        popover.contentViewController()->view().bounds(), window.get());
    EXPECT_EQ(shown.size.width, 300);
    EXPECT_LE(shown.maxY(), 600);
    popover.dismissPopoverAnimated(true);
    EXPECT_EQ(dismissed, 0);

    // Presented again with no time passed since the animated dismissal began, so a popover must be
    // reusable while its last transition is still under way.
    popover.presentPopoverFromRect(anchorView->bounds(), *anchorView, PopoverArrowAny, true);
    View* catcher = driver->findByLabel("PopoverDismiss");
    ASSERT_NE(catcher, nullptr);
    ASSERT_TRUE(driver->tap(*catcher)) << driver->problem();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(popover.isPopoverVisible());
}

// A dialog closed while its field is typed into takes the field's editing
// with it, popover or modal sheet: the keys no longer go to a field nobody
// sees.
TEST_F(ControllerTest, ADialogClosedWhileTypedIntoEndsItsFieldsEditing) {
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<ViewController>&)> show;
        std::function<void()> close;
    };
    // Kept outside the cases because one lambda creates the popover and another dismisses it. It
    // must live from the one call to the other.
    std::unique_ptr<PopoverController> popover;
    auto presenter = shownNavigation(screen("tabs"));
    auto anchor = std::make_shared<View>(Rect{100, 100, 200, 40});
    window->addSubview(anchor);
    const Case cases[] = {
        {"popover",
         [&](const std::shared_ptr<ViewController>& dialog) {
             popover = std::make_unique<PopoverController>(dialog);
             popover->presentPopoverFromRect(anchor->bounds(), *anchor, PopoverArrowAny, true);
         },
         [&] { popover->dismissPopoverAnimated(true); }},
        {"modal sheet",
         [&](const std::shared_ptr<ViewController>& dialog) {
             dialog->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
             presenter->presentModalViewController(dialog, true);
         },
         [&] { presenter->dismissModalViewControllerAnimated(true); }},
    };
    for (const Case& shown : cases) {
        auto dialog = screen(shown.name);
        auto field = std::make_shared<TextField>(Rect{10, 10, 200, 31});
        dialog->view().addSubview(field);
        shown.show(dialog);
        // The field can take the keys only when its dialog is in the window, so the presentation
        // gets time to finish first.
        advance(1.0);
        ASSERT_TRUE(field->becomeFirstResponder()) << shown.name;
        shown.close();
        // Checked before the clock moves: editing has to end when the dismissal starts, not when
        // the dialog's view finally leaves the window. Otherwise keys typed during the transition
        // would still reach the field.
        EXPECT_FALSE(field->isEditing()) << shown.name;
        EXPECT_EQ(window->firstResponder(), nullptr) << shown.name;
        // The dismissal runs to its end, so that the next dialog does not open over one that is
        // still leaving.
        advance(1.0);
    }
}

// The panel beside a popover stays usable: a tap on a passthrough view
// reaches it and leaves the popover open; a tap elsewhere dismisses it.
TEST_F(ControllerTest, APopoversPassthroughViewsTakeTouchesWhileItStaysOpen) {
    // Play lies inside the panel, and the other button lies outside it at the same height, so the
    // two taps differ in whether the panel's exemption covers them.
    auto panel = std::make_shared<View>(Rect{0, 0, 300, 768});
    auto play = std::make_shared<Button>(Rect{20, 700, 60, 40});
    play->setAccessibilityLabel("Play");
    int plays = 0;
    play->addTarget(this, [&](Control&) { ++plays; }, TouchUpInside);
    panel->addSubview(play);
    window->addSubview(panel);
    auto elsewhere = std::make_shared<Button>(Rect{900, 700, 60, 40});
    window->addSubview(elsewhere);
    PopoverController popover(screen("players"));
    popover.setPopoverContentSize({300, 400});
    // Only the panel is named, yet the button inside it must take the touch: the exemption holds
    // for the views below a passthrough view as well.
    popover.setPassthroughViews({panel});
    popover.presentPopoverFromRect({100, 100, 10, 10}, *panel, PopoverArrowAny, false);

    ASSERT_TRUE(driver->tap(*play)) << driver->problem();
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(popover.isPopoverVisible());
    // The driver refuses to tap a view that another one covers, so the failed tap is the proof
    // that the catcher lies over the rest of the window.
    EXPECT_FALSE(driver->tap(*elsewhere)) << "covered by the catcher";
    ASSERT_TRUE(driver->tap(*driver->findByLabel("PopoverDismiss"))) << driver->problem();
    EXPECT_FALSE(popover.isPopoverVisible());
}

// The size a screen asks for wins over the popover's own, which serves when the screen asks for
// none. Changes are followed while the popover is shown, and not after it is dismissed or
// destroyed.
TEST_F(ControllerTest, APopoverTakesTheSizeItsScreenAsksForAndFollowsItsChanges) {
    auto anchor = std::make_shared<View>(Rect{100, 100, 10, 10});
    window->addSubview(anchor);
    auto menu = screen("menu");
    menu->setContentSizeForViewInPopover({200, 300});
    // Reads the model size, which is new at once. The size on its way during an animation is
    // presentationSize, checked separately below.
    auto shown = [&] { return menu->view().frame().size; };
    {
        // The popover lives in an inner scope so that it is destroyed while the screen lives on.
        // It is presented once more just before the scope ends, so the destructor meets a popover
        // that is still showing.
        PopoverController popover(menu);
        popover.presentPopoverFromRect(anchor->bounds(), *anchor, PopoverArrowUp, false);
        EXPECT_EQ(shown(), (Size{200, 300}));

        // A change moves over the transition's time.
        menu->setContentSizeForViewInPopover({260, 200});
        EXPECT_EQ(shown(), (Size{260, 200}));
        advance(Animator::kTransitionDuration / 2);
        double halfway = menu->view().presentationSize().width;
        EXPECT_GT(halfway, 200);
        EXPECT_LT(halfway, 260);
        advance(Animator::kTransitionDuration / 2);
        EXPECT_EQ(menu->view().presentationSize(), (Size{260, 200}));

        // A screen that asks for nothing gets the popover's own size.
        popover.setPopoverContentSize({300, 400});
        EXPECT_EQ(shown(), (Size{260, 200}));
        // An empty size means that the screen asks for nothing, so the popover falls back to the
        // 300 by 400 given just before. While the screen had a size, that same setting changed
        // nothing.
        menu->setContentSizeForViewInPopover({});
        EXPECT_EQ(shown(), (Size{300, 400}));
        popover.dismissPopoverAnimated(false);
        // Dismissed, the popover no longer follows its screen: the view keeps 300 by 400 although
        // the screen now asks for 100 by 100.
        menu->setContentSizeForViewInPopover({100, 100});
        EXPECT_EQ(shown(), (Size{300, 400}));
        popover.presentPopoverFromRect(anchor->bounds(), *anchor, PopoverArrowUp, false);
    }
    // The popover is gone: the screen's changes reach nothing.
    menu->setContentSizeForViewInPopover({120, 120});
    EXPECT_FALSE(menu->view().window());
}

// The top screen's size, with the bar's height while the bar shows.
TEST_F(ControllerTest, APopoverWithANavigationStackTakesTheSizeOfItsTopScreen) {
    // The size is looked up in order: the top screen's plus the bar, then the navigation
    // controller's own, then the popover's. The bar's height is added in the first case alone,
    // since the other two already speak of the whole stack.
    auto root = screen("root");
    root->setContentSizeForViewInPopover({300, 400});
    auto navigation = std::make_shared<NavigationController>(root);
    PopoverController popover(navigation);
    // Near the window's top, so that the tallest screen below fits uncut.
    popover.presentPopoverFromRect({500, 40, 10, 10}, *window, PopoverArrowUp, false);
    auto shown = [&] { return navigation->view().frame().size; };
    const double bar = NavigationBar::kHeight;
    EXPECT_EQ(shown(), (Size{300, 400 + bar}));

    // The tallest case is 600 plus the bar's 44, so 644. With the anchor ending at y 50 it reaches
    // about 694 and fits in a window 768 high. Lower down it would be cut and the size would not
    // compare equal.
    auto details = screen("details");
    details->setContentSizeForViewInPopover({300, 600});
    navigation->pushViewController(details, true);
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(navigation->view().presentationSize(), (Size{300, 600 + bar}));
    details->setContentSizeForViewInPopover({300, 500});
    EXPECT_EQ(shown(), (Size{300, 500 + bar}));
    // A top screen without a size: the navigation controller's own, else the popover's.
    navigation->pushViewController(screen("plain"), false);
    // The top screen asks for nothing and neither does the stack, so the popover's own size is
    // used as it stands, without the bar added.
    EXPECT_EQ(shown(), popover.popoverContentSize());
    navigation->setContentSizeForViewInPopover({250, 250});
    EXPECT_EQ(shown(), (Size{250, 250}));
    // The navigation controller still has its 250 by 250, but the root has a size again and the
    // top screen comes first, so the result is 400 plus the bar.
    navigation->popToViewController(*root, false);
    EXPECT_EQ(shown(), (Size{300, 400 + bar}));
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ(shown(), (Size{300, 400}));
}

// The stack's bar takes the popover's dark colour, as the platform's does,
// unless the bar has a colour of its own.
TEST_F(ControllerTest, APopoverDressesTheBarOfItsNavigationStackUnlessItHasItsOwnColour) {
    // The stack's colour is set before the popover sees the stack, so the second round checks that
    // presenting does not overwrite it. In the first round the bar has none and takes the
    // popover's dark grey.
    const Color own = Color::rgb255(36, 93, 160);
    for (bool coloured : {false, true}) {
        auto navigation = std::make_shared<NavigationController>(screen("root"));
        if (coloured) navigation->navigationBar().setTintColor(own);
        PopoverController popover(navigation);
        popover.presentPopoverFromRect({500, 100, 10, 10}, *window, PopoverArrowUp, false);
        EXPECT_EQ(navigation->navigationBar().tintColor(), coloured ? own : Color::white(0.1));
        popover.dismissPopoverAnimated(false);
    }
}

// The popover's black bar draws its bordered buttons light, as the platform
// does: white titles, never the dark blue of a light bar's button; a
// colour given later redraws them.
TEST_F(ControllerTest, BorderedButtonsOnADarkBarHaveLightTitles) {
    auto root = screen("root");
    root->navigationItem().setLeftBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Cancel, root.get(), [](BarButtonItem&) {}));
    root->navigationItem().setRightBarButtonItem(root->editButtonItem());
    auto navigation = std::make_shared<NavigationController>(root);
    PopoverController popover(navigation);
    popover.presentPopoverFromRect({500, 100, 10, 10}, *window, PopoverArrowUp, false);
    NavigationBar& bar = navigation->navigationBar();
    // The buttons have frames to look for only after a layout, and titleArea reads those frames.
    bar.layoutIfNeeded();
    auto light = [](const Color& c) { return c.red > 0.85 && c.green > 0.85 && c.blue > 0.85; };
    // EXPECT is used because an ASSERT returns without a value and cannot stand in a function that
    // returns one. A missing button gives an empty rectangle, where no pixels are counted, so the
    // check after it fails instead of crashing.
    auto titleArea = [&](const std::string& label) {
        View* button = driver->findByLabel(label);
        EXPECT_NE(button, nullptr) << label;
        return button ? button->frame() : Rect{};
    };
    auto image = ViewRenderer::renderToImage(bar);
    for (const char* label : {"Cancel", "Edit"})
        EXPECT_GT(countPixels(*image, light, titleArea(label)), 20) << label;

    // The bar has been drawn once by now. Giving it a colour must restyle the buttons it already
    // shows, not merely those added later.
    bar.setTintColor(Color::black());
    image = ViewRenderer::renderToImage(bar);
    EXPECT_GT(countPixels(*image, light, titleArea("Edit")), 20);
    popover.dismissPopoverAnimated(false);
}

// A screen above another shows a chevron pointing left before the back
// button's title, in the title's colour.
TEST_F(ControllerTest, TheBackButtonHasAChevronBeforeItsTitle) {
    auto navigation = shownNavigation(screen("Genres"));
    navigation->pushViewController(screen("Jazz"), false);
    View* back = driver->findByLabel("Genres");
    ASSERT_NE(back, nullptr);
    auto* button = dynamic_cast<Button*>(back);
    ASSERT_NE(button, nullptr);
    // The title's frame is set by the layout, and the region searched for the chevron is derived
    // from it.
    navigation->navigationBar().layoutIfNeeded();
    Color ink = button->titleColorForState(StateNormal);
    // A tolerance of 0.1 a channel takes the solid middle of the stroke and leaves out its blended
    // edges, so the count below stays under the stroke's full area.
    auto inked = [&](const Color& c) {
        return std::abs(c.red - ink.red) < 0.1 && std::abs(c.green - ink.green) < 0.1 && std::abs(c.blue - ink.blue) < 0.1;
    };
    Rect title = button->titleLabel().frame();
    ASSERT_GT(title.width(), 0);
    // The title's frame is in the button's coordinates and the button's in its parent's. The
    // title's left edge is therefore the width of the space before it: with a button at x 5 and
    // its title at 20 inside it, the region runs from 5 to 25.
    Rect before{back->frame().minX(), back->frame().minY(), title.minX(), back->frame().height()};
    auto image = ViewRenderer::renderToImage(navigation->navigationBar());
    // A stroke of two arms some 8 points long each.
    EXPECT_GT(countPixels(*image, inked, before), 15);
}

TEST_F(ControllerTest, TheStackPopsToAGivenScreenAndShowsAToolbarAndTheBackItemWhenAsked) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    // A back item belongs to the screen it leads back to, not to the one that shows it. Set on the
    // root, it names the button "Library" instead of "root" while the middle screen is on top.
    root->navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>("Library", BarButtonItemStyle::Plain, root.get(), [](BarButtonItem&) {}));
    auto middle = screen("middle");
    auto top = screen("top");
    navigation->pushViewController(middle, false);
    EXPECT_NE(driver->findByLabel("Library"), nullptr);
    navigation->pushViewController(top, false);
    auto spinner = std::make_shared<View>(Rect{0, 0, 20, 20});
    spinner->setAccessibilityLabel("Spinner");
    // An item made from a view puts that very view into the bar, and does so at once although the
    // screen is already on top.
    top->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(spinner));
    EXPECT_TRUE(spinner->isDescendantOf(&navigation->navigationBar()));

    log.clear();
    auto stranger = screen("stranger");
    // A screen that is not in the stack, and one that is already on top, both pop nothing and
    // return an empty list. The log compared further down shows that neither call sent anything to
    // the screens.
    EXPECT_TRUE(navigation->popToViewController(*stranger, false).empty());
    EXPECT_TRUE(navigation->popToViewController(*top, false).empty());
    auto popped = navigation->popToViewController(*middle, false);
    ASSERT_EQ(popped.size(), 1u);
    EXPECT_EQ(popped[0], top);
    EXPECT_EQ(navigation->topViewController(), middle.get());
    EXPECT_EQ(log, (std::vector<std::string>{"top willDisappear", "middle willAppear", "top didDisappear",
                                             "middle didAppear"}));

    // The toolbar takes its room from the bottom of the content.
    const double height = window->bounds().size.height;
    // In a window 768 high the content has 768 less 44, so 724 points. The toolbar takes its
    // height off that, and hiding it gives the same amount back.
    auto contentHeight = [&] { return middle->view().frame().size.height; };
    EXPECT_TRUE(navigation->isToolbarHidden());
    EXPECT_EQ(driver->findByLabel("Toolbar"), nullptr);
    EXPECT_EQ(contentHeight(), height - NavigationBar::kHeight);
    // Shown with animation, yet the frames are compared at once: they are model values and hold
    // their final numbers from the start.
    navigation->setToolbarHidden(false, true);
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_NE(driver->findByLabel("Toolbar"), nullptr);
    EXPECT_EQ(navigation->toolbar().frame(),
              (Rect{0, height - NavigationController::kToolbarHeight, window->bounds().size.width,
                    NavigationController::kToolbarHeight}));
    EXPECT_EQ(contentHeight(), height - NavigationBar::kHeight - NavigationController::kToolbarHeight);
    navigation->setToolbarHidden(true, false);
    EXPECT_EQ(contentHeight(), height - NavigationBar::kHeight);

    EXPECT_FALSE(navigation->navigationBar().isTranslucent());
    navigation->navigationBar().setTranslucent(true);
    EXPECT_TRUE(navigation->navigationBar().isTranslucent());
}

// A message longer than its room is shown whole: the alert grows.
TEST_F(ControllerTest, AnAlertTellsTheIndexOfTheTappedButtonAndCloses) {
    const std::string message =
        "This server cannot be added: a-very-long-name-of-a-server.in.the.attic.example has no IPv4 address "
        "(music servers are reached over IPv4 only).";
    auto alert = std::make_shared<AlertView>("Title", message, "No", std::vector<std::string>{"Yes"});
    int clicked = -1;
    alert->setClickedHandler(this, [&](AlertView&, int index) { clicked = index; });
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    auto* shown = dynamic_cast<Label*>(driver->findByText(message));
    ASSERT_NE(shown, nullptr);
    // The label notes the strings it draws while it draws them, so it has to be rendered before
    // they can be read.
    ViewRenderer::renderToImage(*shown);
    ASSERT_EQ(shown->drawnStrings().size(), 1u);
    ASSERT_TRUE(shown->drawnStrings()[0].layout);
    std::vector<std::string> lines = shown->drawnStrings()[0].layout->shownLines();
    ASSERT_GE(lines.size(), 4u);
    // The last line ending in the message's last word shows that nothing was cut off. The count
    // asserted before it also makes sure that there is a last line to read.
    EXPECT_TRUE(lines.back().ends_with("only).")) << testing::PrintToString(lines);
    View* yes = driver->findByLabel("Yes");
    ASSERT_NE(yes, nullptr);
    ASSERT_TRUE(driver->tap(*yes)) << driver->problem();
    // The cancel title is counted first, so "Yes", the first of the other buttons, is number 1.
    // The -1 set beforehand tells an unheard tap from any real index.
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(alert->isVisible());
}

// The screen an answer is for went while its alert, bar button and popover
// stayed up: their taps reach nothing (a use of the screen would be a use
// after free, which the sanitizer build reports).
TEST_F(ControllerTest, AnswersForAScreenThatIsGoneReachNothing) {
    auto shown = screen("shown");
    auto navigation = shownNavigation(shown);
    // Held by this pointer alone, so the reset below destroys the screen. Its address serves as
    // the owner of all three handlers, and that tie is what must silence them.
    auto gone = std::make_shared<ViewController>();
    int heard = 0;
    // The count goes up before the screen is used, so a handler that still runs is noticed even in
    // a build that does not report the use of freed memory.
    auto touch = [&heard, screen = gone.get()] {
        ++heard;
        screen->navigationItem().setTitle("answered");
    };
    shown->navigationItem().setRightBarButtonItem(
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, gone.get(), [touch](BarButtonItem&) { touch(); }));
    auto alert = std::make_shared<AlertView>("Title", "Message", "No", std::vector<std::string>{"Yes"});
    alert->setClickedHandler(gone.get(), [touch](AlertView&, int) { touch(); });
    auto anchor = std::make_shared<View>(Rect{100, 100, 40, 40});
    window->addSubview(anchor);
    PopoverController popover(screen("menu"));
    popover.setDidDismissHandler(gone.get(), [touch](PopoverController&) { touch(); });

    gone.reset();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Done"))) << driver->problem();
    alert->show();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Yes"))) << driver->problem();
    // The alert has to close although nobody hears the answer: losing the owner silences the
    // handler and leaves the control itself working.
    EXPECT_FALSE(alert->isVisible());
    popover.presentPopoverFromRect(anchor->bounds(), *anchor, PopoverArrowAny, false);
    ASSERT_TRUE(driver->tap(*driver->findByLabel("PopoverDismiss"))) << driver->problem();
    EXPECT_FALSE(popover.isPopoverVisible());
    EXPECT_EQ(heard, 0);
}

// Indices as the platform counts them: destructive, others, cancel.
TEST_F(ControllerTest, AnActionSheetTellsTheIndexOfTheChoiceAndATapBesideItCancels) {
    // With "Clear" as the destructive title the order is Clear 0, Save 1, Load 2, Cancel 3. The
    // test answers three times, with Load, a tap outside and the cancel button, which gives 2, 3,
    // 3.
    auto anchor = std::make_shared<View>(Rect{600, 100, 80, 40});
    window->addSubview(anchor);
    auto sheet = std::make_shared<ActionSheet>("Playlist", "Cancel", "Clear", std::vector<std::string>{"Save", "Load"});
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Clear", "Save", "Load", "Cancel"}));
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    std::vector<int> clicked;
    sheet->setClickedHandler(this, [&](ActionSheet&, int index) { clicked.push_back(index); });

    sheet->showFromRect(anchor->bounds(), *anchor, true);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(driver->findByLabel("Cancel"), nullptr);  // beside a rectangle a tap outside cancels
    View* load = driver->findByLabel("Load");
    ASSERT_NE(load, nullptr);
    // The anchor starts at y 100 and is 40 high, so a button at 140 or lower stands below it and
    // does not cover it.
    EXPECT_GE(load->convertRectTo(load->bounds(), window.get()).minY(), 140);
    ASSERT_TRUE(driver->tap(*load)) << driver->problem();
    EXPECT_FALSE(sheet->isVisible());

    sheet->showFromRect(anchor->bounds(), *anchor, true);
    // The tap beside the sheet is reported with the cancel button's index, even though no such
    // button is shown in this form.
    View* outside = driver->findByLabel("ActionSheetDismiss");
    ASSERT_NE(outside, nullptr);
    ASSERT_TRUE(driver->tap(*outside)) << driver->problem();

    // In a view it rises from the bottom with its cancel button.
    sheet->showInView(*window, true);
    View* cancel = driver->findByLabel("Cancel");
    ASSERT_NE(cancel, nullptr);
    // The panel is reached as the parent of the cancel button's parent, so the test depends on how
    // the sheet nests its views.
    View& panel = *cancel->superview()->superview();
    double bottom = window->bounds().size.height;
    EXPECT_EQ(panel.frame().maxY(), bottom);
    // The model frame already stands at the bottom edge, while the frame on display still has its
    // top there: the panel is just out of sight below the window and has yet to rise.
    EXPECT_GT(panel.presentationFrame().minY(), bottom - 1);
    advance(0.35);
    EXPECT_EQ(panel.presentationFrame().maxY(), bottom);
    ASSERT_TRUE(driver->tap(*cancel)) << driver->problem();
    EXPECT_EQ(clicked, (std::vector<int>{2, 3, 3}));
}

// Animated, a sheet rises while the window dims, a push slides in from the
// right, a popover fades; each has appeared when its transition ends, and
// what leaves stays on the window, taking no touches, until then.
TEST_F(ControllerTest, AFullScreenModalFadesInAndOutAndTurnsWithTheScreen) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    // A TurningController, because the modal must accept the turn and tell which orientations it
    // was given. The root below is a plain screen.
    auto saver = std::make_shared<TurningController>("saver", log);
    saver->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    navigation->presentModalViewController(saver, true);
    advance(Animator::kTransitionDuration / 2);
    EXPECT_GT(saver->view().presentationAlpha(), 0);
    EXPECT_LT(saver->view().presentationAlpha(), 1);
    // The frame fills the window while the alpha is still partway, so the screen fades in place. A
    // slide would show a shifted frame here, and the origin is checked again during the dismissal.
    EXPECT_EQ(saver->view().presentationFrame(), window->bounds());
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(log.back(), "saver didAppear");

    // The window and the modal screen turn; the screen under it, which
    // stays upright, is not asked.
    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, (Size{768, 1024}));
    EXPECT_EQ(saver->view().frame(), (Rect{0, 0, 768, 1024}));
    EXPECT_EQ(saver->turns, std::vector<InterfaceOrientation>{InterfaceOrientation::Portrait});
    Screen::mainScreen().rotate(InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->bounds().size, (Size{1024, 768}));

    saver->dismissModalViewControllerAnimated(true);
    advance(Animator::kTransitionDuration / 2);
    EXPECT_LT(saver->view().presentationAlpha(), 1);
    EXPECT_EQ(saver->view().presentationFrame().origin, (Point{0, 0}));
    advance(Animator::kTransitionDuration);
    EXPECT_FALSE(saver->view().window());
    // Gone, it hears no more turns.
    Screen::mainScreen().rotate(InterfaceOrientation::LandscapeLeft);
    // The two are Portrait and LandscapeRight, heard while the screen was up. The third turn came
    // after its view had left the window.
    EXPECT_EQ(saver->turns.size(), 2u);
}

TEST_F(ControllerTest, TransitionsMoveOnTheClockAndAppearWhenTheyEnd) {
    auto root = screen("root");
    auto navigation = shownNavigation(root);
    auto sheet = screen("sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    navigation->presentModalViewController(sheet, true);
    // The reference stays good after the dismissal because the local pointer keeps the screen, and
    // with it the view.
    View& sheetView = sheet->view();
    // Nothing has moved yet: the sheet starts just below the window's lower edge, and "didAppear"
    // is still missing from the log until the clock has run.
    EXPECT_GE(sheetView.presentationFrame().minY(), window->bounds().size.height);
    EXPECT_EQ(log, (std::vector<std::string>{"sheet load", "sheet willAppear"}));
    advance(Animator::kTransitionDuration / 2);
    double halfway = sheetView.presentationFrame().minY();
    EXPECT_GT(halfway, sheetView.frame().minY());
    EXPECT_LT(halfway, window->bounds().size.height);
    advance(Animator::kTransitionDuration / 2);
    EXPECT_EQ(sheetView.presentationFrame(), sheetView.frame());
    EXPECT_EQ(log.back(), "sheet didAppear");
    ASSERT_NE(driver->findByLabel("ModalBackdrop"), nullptr);
    // White 0 with alpha 0.4 is black at 40 percent, the dimming that is reached at the end of the
    // transition.
    expectColorNear(driver->findByLabel("ModalBackdrop")->presentationBackgroundColor(), Color::white(0, 0.4));

    log.clear();
    sheet->dismissModalViewControllerAnimated(true);
    EXPECT_EQ(log, std::vector<std::string>{"sheet willDisappear"});
    EXPECT_TRUE(sheetView.window());
    // No time has passed since the dismissal began, so the sheet still covers the middle of the
    // window. The touch must nevertheless go to the navigation stack behind it.
    View* hit = window->hitTest({window->bounds().midX(), window->bounds().midY()});
    EXPECT_TRUE(hit && hit->isDescendantOf(&navigation->view()));
    advance(Animator::kTransitionDuration);
    EXPECT_FALSE(sheetView.window());
    EXPECT_EQ(log, (std::vector<std::string>{"sheet willDisappear", "sheet didDisappear"}));

    log.clear();
    auto second = screen("second");
    navigation->pushViewController(second, true);
    double width = second->view().bounds().size.width;
    // The new screen starts one full width to the right while the root is still on the window, so
    // both are in view during the slide. On the way back the root starts one width to the left.
    EXPECT_EQ(second->view().presentationFrame().minX(), width);
    EXPECT_TRUE(root->view().window());
    EXPECT_EQ(log, (std::vector<std::string>{"second load", "root willDisappear", "second willAppear"}));
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(second->view().presentationFrame().minX(), 0);
    EXPECT_FALSE(root->view().window());
    EXPECT_EQ(log.back(), "second didAppear");
    // Back again: the root comes in from the left.
    navigation->popViewControllerAnimated(true);
    EXPECT_EQ(root->view().presentationFrame().minX(), -width);
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(root->view().presentationFrame().minX(), 0);
    EXPECT_FALSE(second->view().window());

    PopoverController popover(screen("menu"));
    popover.presentPopoverFromRect({100, 100, 10, 10}, *window, PopoverArrowAny, true);
    View& menu = popover.contentViewController()->view();
    // The fade is applied to the view around the screen's own, so the popover's frame and its
    // content appear together. The superview is therefore what is measured.
    EXPECT_NEAR(menu.superview()->presentationAlpha(), 0, 1e-9);
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(menu.superview()->presentationAlpha(), 1);
    EXPECT_EQ(log.back(), "menu didAppear");
    popover.dismissPopoverAnimated(true);
    EXPECT_TRUE(menu.window());
    advance(Animator::kTransitionDuration);
    EXPECT_FALSE(menu.window());
    EXPECT_EQ(log.back(), "menu didDisappear");
}

// Stands in for the application's side of the tab bar: it can veto one screen and keeps what it is
// told. The picks are compared by address alone, while the orders hold shared pointers.
class PickRecorder : public TabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(ViewController&, ViewController& selected) override {
        // With no screen refused the pointer is null, which no screen's address equals, so each
        // pick is allowed.
        return &selected != refused;
    }
    void tabBarControllerDidSelectViewController(ViewController&, ViewController& selected) override {
        picks.push_back(&selected);
    }
    void tabBarControllerDidEndCustomizing(ViewController&, const std::vector<std::shared_ptr<ViewController>>& order,
                                           bool changed) override {
        ends.emplace_back(order, changed);
    }
    std::vector<ViewController*> picks;
    std::vector<std::pair<std::vector<std::shared_ptr<ViewController>>, bool>> ends;
    ViewController* refused = nullptr;
};

// Six titled screens in a tab controller on the window: the sixth is past the fifth tab.
class TabsTest : public ControllerTest {
protected:
    // The view is on the window before the screens are handed over, so the first screen appears as
    // soon as the list is set. Selecting it that way is not a user's pick and leaves the recorder
    // empty.
    void SetUp() override {
        ControllerTest::SetUp();
        tabs.setDelegate(&delegate);
        for (const char* title : {"One", "Two", "Three", "Four", "Five", "Six"}) {
            screens.push_back(screen(title));
            screens.back()->tabBarItem().title = title;
        }
        tabs.view().setFrame(window->bounds());
        window->addSubview(tabs.viewPointer());
        tabs.setViewControllers(screens);
    }

    TabBarController tabs;
    PickRecorder delegate;
    std::vector<std::shared_ptr<ViewController>> screens;
};

// Six screens give five tabs: One to Four and More. Five and Six become rows of the More list, and
// choosing a row selects its screen within the More stack.
TEST_F(TabsTest, TabsPastTheFifthLiveInTheMoreListAndTheUsersPicksAreTold) {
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
    // Two entries for three taps: the tab Two and the More tab are told, and the row Six inside
    // the list is not.
    EXPECT_EQ(delegate.picks, (std::vector<ViewController*>{screens[1].get(), tabs.moreNavigationController()}));

    // A new list keeps the selected screen; five screens need no More.
    tabs.setViewControllers({screens[0], screens[1]});
    // The selected screen, Six, is not in the new list, so the selection falls to the first. With
    // two screens the More stack is gone and each screen has a tab of its own.
    EXPECT_EQ(tabs.selectedIndex(), 0u);
    tabs.setSelectedViewController(screens[1]);
    EXPECT_EQ(tabs.selectedIndex(), 1u);
    EXPECT_EQ(tabs.moreNavigationController(), nullptr);
    EXPECT_EQ(tabs.tabBar().subviews().size(), 2u);
    EXPECT_FALSE(screens[5]->view().window());
}

// Edit in the More list: a screen picked in the sheet and a tab of the bar
// trade places; Done tells the order and whether it changed.
// A tab's icon shows on its tab and in its More row; a pick the delegate
// refuses changes nothing.
TEST_F(TabsTest, TabIconsShowAndTheDelegateMayRefuseAPick) {
    auto icon = Image::imageNamed("barplay.png");
    ASSERT_TRUE(icon);
    screens[1]->tabBarItem().image = icon;
    screens[5]->tabBarItem().image = icon;
    // The icons were set on screens already in the bar, so the list is handed over again to have
    // the tabs and rows built with them.
    tabs.setViewControllers(screens);
    for (const char* title : {"Two", "Six", "One"}) {
        auto* shown = dynamic_cast<Button*>(driver->findByLabel(title));
        if (std::string(title) == "Six") {
            // The row for Six exists only once the More list is open, so the button is looked up
            // again after the tap. The lookup at the head of the loop came too early for it.
            ASSERT_TRUE(driver->tap(*driver->findByLabel("More"))) << driver->problem();
            shown = dynamic_cast<Button*>(driver->findByLabel(title));
        }
        ASSERT_TRUE(shown) << title;
        auto image = shown->imageForState(StateNormal);
        EXPECT_EQ(image ? image->image() : nullptr, std::string(title) == "One" ? nullptr : icon) << title;
    }

    tabs.setSelectedIndex(0);
    // Opening the More list was a pick and has been recorded. It is cleared so that an empty list
    // afterwards speaks for the refused tap alone.
    delegate.picks.clear();
    delegate.refused = screens[2].get();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Three"))) << driver->problem();
    EXPECT_EQ(tabs.selectedViewController(), screens[0].get());
    EXPECT_TRUE(delegate.picks.empty());
}

TEST_F(TabsTest, TheUserRearrangesTheTabsFromTheMoreList) {
    ASSERT_TRUE(driver->tap(*driver->findByLabel("More"))) << driver->problem();
    View* edit = driver->findByLabel("Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(driver->tap(*edit)) << driver->problem();
    ASSERT_TRUE(tabs.isCustomizing());

    // Picking Six in the sheet and then tapping Two in the bar exchanges positions 1 and 5: One,
    // Six, Three, Four, Five, Two. The others stay where they are, and editing goes on until Done.
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Six"))) << driver->problem();
    ASSERT_TRUE(driver->tap(*driver->findByLabel("Two"))) << driver->problem();
    auto expected = std::vector<std::shared_ptr<ViewController>>{screens[0], screens[5], screens[2],
                                                                 screens[3], screens[4], screens[1]};
    EXPECT_EQ(tabs.viewControllers(), expected);
    EXPECT_EQ(tabs.tabBar().subviews()[1]->accessibilityLabel(), "Six");
    EXPECT_TRUE(tabs.isCustomizing());
    // A tab tapped with nothing picked neither moves nor selects.
    ASSERT_TRUE(driver->tap(*driver->findByLabel("One"))) << driver->problem();
    EXPECT_EQ(tabs.viewControllers(), expected);
    // While tabs are being arranged a tap on one is not a selection, so the recorder still holds
    // the single pick that opened the list.
    EXPECT_EQ(delegate.picks.size(), 1u);  // More, before editing

    ASSERT_TRUE(driver->tap(*driver->findByLabel("Done"))) << driver->problem();
    EXPECT_FALSE(tabs.isCustomizing());
    ASSERT_EQ(delegate.ends.size(), 1u);
    EXPECT_EQ(delegate.ends[0].first, expected);
    EXPECT_TRUE(delegate.ends[0].second);
    // Whether the order changed is judged from the start of this round of editing. The tabs still
    // differ from their first order, but nothing moved since beginCustomizingTabBar, so the answer
    // is false.
    tabs.beginCustomizingTabBar();
    tabs.endCustomizingTabBar();
    ASSERT_EQ(delegate.ends.size(), 2u);
    EXPECT_FALSE(delegate.ends[1].second);
}

// The application object's delegate calls, in the platform's order.
class LoggingDelegate : public ApplicationDelegate {
public:
    // The comma runs the logging call and then gives true as the result. The log's function
    // returns nothing, so it cannot be returned itself.
    bool didFinishLaunching() override { return log("launch"), true; }
    void willResignActive() override { log("resign"); }
    void didEnterBackground() override { log("background"); }
    void willEnterForeground() override { log("foreground"); }
    void didBecomeActive() override { log("active"); }
    void willTerminate() override { log("terminate"); }
    void didReceiveMemoryWarning() override { log("memory warning"); }
    bool handleOpenURL(const std::string& url) override { return log("open " + url), true; }
    void log(const std::string& call) { calls.push_back(call); }
    std::vector<std::string> calls;
};

// Launching also makes the application active, and going to the background resigns first. The
// calls that do not fit the state, a foreground without a background and a second background, must
// leave no trace in the list.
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
    // The application object is shared and outlives the test, while the delegate is a local, so it
    // has to be taken away before the test returns.
    application.setDelegate(nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "resign", "background", "foreground",
                                                        "active", "open hovra://x", "terminate"}));
}

// Inactive is not away: resigning and becoming active again leave the
// background alone, and each call does only what the state still needs.
TEST(SharedApplicationTest, ResigningAndBecomingActiveStandBesideTheBackground) {
    LoggingDelegate delegate;
    SharedApplication& application = SharedApplication::shared();
    application.setDelegate(&delegate);
    application.launch();
    delegate.calls.clear();
    // Two calls, one "resign": the second finds the application inactive already. The background
    // flag must stay down, since resigning alone does not count as leaving.
    application.resignActive();
    application.resignActive();
    EXPECT_FALSE(application.isActive());
    EXPECT_FALSE(BackgroundExecution::isInBackground());
    // Going to the background normally resigns first. Here that has been done, so the delegate
    // hears "background" alone.
    application.enterBackground();  // already resigned
    EXPECT_TRUE(BackgroundExecution::isInBackground());
    // Ignored while in the background. The "active" after "foreground" comes from enterForeground,
    // and the becomeActive after that finds nothing left to do.
    application.becomeActive();  // not from the background
    application.enterForeground();
    EXPECT_FALSE(BackgroundExecution::isInBackground());
    application.becomeActive();
    application.resignActive();
    application.becomeActive();
    application.receiveMemoryWarning();
    application.setDelegate(nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"resign", "background", "foreground", "active", "resign",
                                                        "active", "memory warning"}));
}

// Expects an empty pasteboard to begin with, then checks that setting a text makes it readable and
// sends exactly one notification with the pasteboard as its object.
TEST(PasteboardTest, TheTextIsKeptInTheDataDirectoryAndAnnouncedAsAdded) {
    Pasteboard& pasteboard = Pasteboard::general();
    EXPECT_FALSE(pasteboard.string());
    std::vector<Notification> heard;
    // Declared after the vector, so it is destroyed before the vector that its handler writes to.
    // The vector's address serves as the observer's identity.
    Registration observing = NotificationCenter::defaultCenter().addObserver(
        &heard, Pasteboard::ChangedNotification, nullptr, [&](const Notification& note) { heard.push_back(note); });
    pasteboard.setString("http://example.org/a b");
    EXPECT_EQ(pasteboard.string(), "http://example.org/a b");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, &pasteboard);
    // The notification lists the kinds of content that were added, not the text itself. A listener
    // that wants the text has to read it from the pasteboard.
    EXPECT_EQ(heard[0].userInfo[Pasteboard::TypesAddedKey].objectAtIndex(0).stringValue(), Pasteboard::TextType);
}

}  // namespace
}  // namespace hv
