// The popover wrapper: leaving it from inside, and its stack when it hides.

#include "Classes/tablescreen/MPRootIpad.h"
#include "Platform/UI/PopoverController.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// The three texts differ, so an expectation shows which of the page's methods the wrapper passed
// on.
class TitledPage : public ViewController, public HVNowPlayingPage {
public:
    std::string pageName() const override { return "Multi Player"; }
    std::string pageTitle() const override { return "Players"; }
    std::optional<std::string> universalPageTitle() const override { return "Everywhere"; }
};

// Whom the wrapper gets as its parent navigation controller: itself, a separate controller, or
// none, when the setter isn't called at all.
enum class Parent { Itself, Opener, None };

class MPRootIpadTest : public UITest {
protected:
    // A wrapper in a shown popover with two screens pushed above its root.
    void open(Parent parent) {
        // A new wrapper and popover each time, so one test can open several in a row without
        // sharing a stack.
        wrapper = std::make_shared<MPRootIpad>(std::make_shared<TitledPage>());
        if (parent == Parent::Itself) wrapper->setParentNavigationController(wrapper.get());
        if (parent == Parent::Opener) wrapper->setParentNavigationController(opener.get());
        popover = std::make_shared<PopoverController>(wrapper);
        wrapper->setPopoverController(popover);
        popover->setDidDismissHandler(this, [this](PopoverController&) { ++told; });
        popover->presentPopoverFromRect({0, 0, 10, 10}, *window, PopoverArrowAny, false);
        // With the root this makes three screens, so a later count of 1 means the stack went back
        // to its root and not just one screen down.
        wrapper->pushViewController(std::make_shared<ViewController>(), false);
        wrapper->pushViewController(std::make_shared<ViewController>(), false);
        advance(0.5);
    }

    std::shared_ptr<NavigationController> opener =
        std::make_shared<NavigationController>(std::make_shared<ViewController>());
    std::shared_ptr<MPRootIpad> wrapper;
    std::shared_ptr<PopoverController> popover;
    int told = 0;
};

TEST_F(MPRootIpadTest, LeavingReturnsAnOwnParentToItsRootAndElseClosesTellingTheDelegateOnce) {
    struct Case {
        Parent parent;
        bool shownAfter;
        int toldAfter;
    } cases[] = {
        {Parent::Itself, true, 0},
        {Parent::Opener, false, 1},
        {Parent::None, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.parent));
        // The fixture lives through all three rounds and open() leaves the count alone, so it
        // starts again at 0 here.
        told = 0;
        open(c.parent);
        wrapper->leave();
        advance(0.5);
        // Holds for every parent, from 3 screens to 1; the parent decides only whether the popover
        // stays and the handler is told.
        EXPECT_EQ(wrapper->viewControllers().size(), 1u);
        EXPECT_EQ(popover->isPopoverVisible(), c.shownAfter);
        EXPECT_EQ(told, c.toldAfter);
        // Only the Itself round still has its popover up here. It is closed before open() replaces
        // the pointer, and whatever this dismissal adds to the count is cleared at the top of the
        // next round.
        if (popover->isPopoverVisible()) popover->dismissPopoverAnimated(false);
    }
}

TEST_F(MPRootIpadTest, WithoutAPopoverLeavingDoesNothing) {
    auto alone = std::make_shared<MPRootIpad>(std::make_shared<ViewController>());
    // The second screen gives leave() something it could pop; the count staying at 2 shows that it
    // popped nothing.
    alone->pushViewController(std::make_shared<ViewController>(), false);
    alone->leave();
    alone->dismissPopover();
    EXPECT_EQ(alone->viewControllers().size(), 2u);
}

// The next presentation of a kept wrapper starts at its root.
TEST_F(MPRootIpadTest, HidingReturnsToTheRoot) {
    open(Parent::Itself);
    // Dismissed directly, without leave(), so the return from 3 screens to 1 comes from the hiding
    // itself.
    popover->dismissPopoverAnimated(false);
    advance(0.5);
    EXPECT_EQ(wrapper->viewControllers().size(), 1u);
}

TEST_F(MPRootIpadTest, AnswersForItsRootPageAndNothingForAnyOtherRoot) {
    MPRootIpad page(std::make_shared<TitledPage>());
    EXPECT_EQ(page.pageName(), "Multi Player");
    EXPECT_EQ(page.pageTitle(), "Players");
    EXPECT_EQ(page.universalPageTitle(), "Everywhere");
    // A root that is no HVNowPlayingPage: the wrapper falls back to nullopt, false or the value it
    // was given.
    MPRootIpad plain(std::make_shared<ViewController>());
    EXPECT_EQ(plain.universalPageTitle(), std::nullopt);
    EXPECT_EQ(plain.goBackAnimated(true), std::nullopt);
    EXPECT_FALSE(plain.answersToggleEdit());
    // Four different numbers, so swapped edges would show as well as changed ones.
    EdgeInsets insets{1, 2, 3, 4};
    EXPECT_EQ(plain.adaptInsets(insets), insets);
}

}  // namespace
}  // namespace hv
