#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TextField.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// The window's root is a navigation stack two screens deep; the keys that
// ask of what is in front (Escape, Alt+Left) go to what lies over it.
class WindowKeysTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        root = std::make_shared<NavigationController>(titled("Home"));
        window->setRootViewController(root);
        root->pushViewController(titled("Albums"), false);
        anchor = std::make_shared<View>(Rect{100, 100, 200, 40});
        window->addSubview(anchor);
    }
    void TearDown() override {
        popover.reset();
        DrivenUITest::TearDown();
    }
    static std::shared_ptr<ViewController> titled(const std::string& title) {
        auto screen = std::make_shared<ViewController>();
        screen->navigationItem().setTitle(title);
        return screen;
    }
    // A screen whose bar holds a Cancel that tells the log and closes it
    // as the screen's own Cancel does.
    std::shared_ptr<ViewController> withCancel(const std::string& title) {
        auto screen = titled(title);
        screen->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
            BarButtonSystemItem::Cancel, screen.get(), [this, screen = screen.get()](BarButtonItem&) {
                heard.push_back("Cancel");
                NavigationController* navigation = screen->navigationController();
                if (navigation && navigation->viewControllers().size() > 1) {
                    navigation->popViewControllerAnimated(true);
                } else {
                    (navigation ? navigation : screen)->dismissModalViewControllerAnimated(true);
                }
            }));
        return screen;
    }
    // A screen whose bar ends its editing with a Done and keeps its work
    // with a Save, each telling the log: keys that ask to cancel press neither.
    std::shared_ptr<ViewController> withDoneAndSave(const std::string& title) {
        auto screen = titled(title);
        screen->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(
            BarButtonSystemItem::Done, screen.get(), [this](BarButtonItem&) { heard.push_back("Done"); }));
        screen->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(
            "Save", BarButtonItemStyle::Done, screen.get(), [this](BarButtonItem&) { heard.push_back("Save"); }));
        return screen;
    }
    void presentSheet(std::shared_ptr<ViewController> sheet) {
        sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        root->presentModalViewController(std::move(sheet), true);
        advance(Animator::kTransitionDuration);
    }
    void showPopover(std::shared_ptr<ViewController> content) {
        popover = std::make_unique<PopoverController>(std::move(content));
        popover->setDidDismissHandler(this, [this](PopoverController&) { heard.push_back("popover dismissed"); });
        popover->presentPopoverFromRect(anchor->bounds(), *anchor, PopoverArrowAny, true);
        advance(Animator::kTransitionDuration);
    }
    std::string rootTop() const { return root->topViewController()->navigationItem().title(); }

    std::shared_ptr<NavigationController> root;
    std::shared_ptr<View> anchor;
    std::unique_ptr<PopoverController> popover;
    std::vector<std::string> heard;
};

// Escape closes what is in front as its own Cancel, Skip Help, Done or a
// tap outside would, and nothing where it has none; what lies beneath
// never hears it. A field being edited only has its editing cancelled.
TEST_F(WindowKeysTest, EscapeClosesWhatIsInFrontAsItsOwnCancelWould) {
    std::shared_ptr<AlertView> alert;
    std::shared_ptr<ActionSheet> sheet;
    auto modal = [this] { return root->modalViewController() != nullptr; };
    auto popoverShown = [this] { return popover && popover->isPopoverVisible(); };
    struct Case {
        const char* what;
        std::function<void()> show;
        // Whether what was shown still shows after the key.
        std::function<bool()> shows;
        bool stays;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a sheet with a Cancel", [&] { presentSheet(withCancel("Password")); }, modal, false, {"Cancel"}},
        {"a sheet holding a stack whose top has a Cancel",
         [&] { presentSheet(std::make_shared<NavigationController>(withCancel("Setup"))); }, modal, false,
         {"Cancel"}},
        {"a sheet without one", [&] { presentSheet(titled("Notice")); }, modal, true, {}},
        {"a sheet with a Done and a Save but no Cancel", [&] { presentSheet(withDoneAndSave("Playlist")); }, modal,
         true, {}},
        {"a popover", [&] { showPopover(titled("Menu")); }, popoverShown, false, {"popover dismissed"}},
        {"a popover modal in itself with nothing to cancel",
         [&] {
             auto content = titled("Choice");
             content->setModalInPopover(true);
             showPopover(content);
         },
         popoverShown, true, {}},
        {"a popover whose pushed screen has a Cancel",
         [&] {
             auto stack = std::make_shared<NavigationController>(titled("Players"));
             auto picker = withCancel("Pick Players");
             picker->setModalInPopover(true);
             stack->pushViewController(picker, false);
             showPopover(stack);
         },
         [&] {
             auto* stack = static_cast<NavigationController*>(popover->contentViewController().get());
             return stack->viewControllers().size() > 1;
         },
         false, {"Cancel"}},
        {"an alert with a cancel button",
         [&] {
             alert = std::make_shared<AlertView>("Delete?", "", "No", std::vector<std::string>{"Yes"});
             alert->setClickedHandler(this, [&](AlertView&, int index) { heard.push_back(std::to_string(index)); });
             alert->show();
         },
         [&] { return alert->isVisible(); }, false, {"0"}},
        {"an alert without one",
         [&] {
             alert = std::make_shared<AlertView>("Wait", "", "", std::vector<std::string>{"OK"});
             alert->show();
         },
         [&] { return alert->isVisible(); }, true, {}},
        {"an action sheet",
         [&] {
             sheet = std::make_shared<ActionSheet>("Unsync?", "CANCEL", "OK", std::vector<std::string>());
             sheet->setClickedHandler(this, [&](ActionSheet&, int index) { heard.push_back(std::to_string(index)); });
             sheet->showInView(*window, true);
         },
         [&] { return sheet->isVisible(); }, false, {"1"}},
        {"a sheet over a popover",
         [&] {
             showPopover(titled("Menu"));
             presentSheet(withCancel("Password"));
         },
         [&] { return modal() || !popoverShown(); }, false, {"Cancel"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        c.show();
        ASSERT_TRUE(c.shows()) << c.what;
        window->typeEscape();
        advance(1.0);
        EXPECT_EQ(c.shows(), c.stays) << c.what;
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(rootTop(), "Albums") << c.what;
        // What stayed goes before the next row.
        if (alert && alert->isVisible()) alert->dismissWithClickedButtonIndex(-1);
        if (popover) popover->dismissPopoverAnimated(false);
        root->dismissModalViewControllerAnimated(false);
        alert.reset();
        advance(1.0);
    }
    // Nothing in front: the key asks nothing of the root screen.
    EXPECT_FALSE(window->cancelTopmost());
    EXPECT_EQ(rootTop(), "Albums");

    // A field typed into has its editing cancelled, and nothing else.
    heard.clear();
    auto rename = withCancel("Rename");
    auto field = std::make_shared<TextField>(Rect{10, 60, 200, 31});
    field->setText("Kitchen");
    rename->view().addSubview(field);
    presentSheet(rename);
    ASSERT_TRUE(field->becomeFirstResponder());
    window->typeText("X");
    window->typeEscape();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "Kitchen");
    EXPECT_TRUE(modal());
    EXPECT_TRUE(heard.empty());
    window->typeEscape();
    advance(1.0);
    EXPECT_FALSE(modal());
    EXPECT_EQ(heard, std::vector<std::string>{"Cancel"});
}

// Alt+Left and the mouse's back button take the screen in front back a
// level as its bar's back button does: the window's root, else the
// popover or sheet in front; nothing where no back button shows or what
// is in front shows no screen.
TEST_F(WindowKeysTest, BackGoesBackALevelInTheScreenInFront) {
    EXPECT_TRUE(window->goBack());
    advance(1.0);
    EXPECT_EQ(rootTop(), "Home");
    EXPECT_FALSE(window->goBack());

    root->pushViewController(withCancel("Edit"), false);
    EXPECT_FALSE(window->goBack());  // a left item stands in the back button's place
    root->popViewControllerAnimated(false);

    root->pushViewController(titled("Albums"), false);
    auto stack = std::make_shared<NavigationController>(titled("Players"));
    stack->pushViewController(titled("Kitchen"), false);
    showPopover(stack);
    EXPECT_TRUE(window->goBack());
    advance(1.0);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(rootTop(), "Albums");
    EXPECT_FALSE(window->goBack());
    popover->dismissPopoverAnimated(false);

    auto alert = std::make_shared<AlertView>("Wait", "", "OK", std::vector<std::string>());
    alert->show();
    EXPECT_FALSE(window->goBack());
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(window->goBack());
    advance(1.0);
    EXPECT_EQ(rootTop(), "Home");
}

// In a tab container the key goes back in the tab shown; in a stack whose
// top screen is a stack of its own, in the inner one first.
TEST_F(WindowKeysTest, BackGoesBackInTheTabShown) {
    root->view().removeFromSuperview();
    auto tabs = std::make_shared<TabBarController>();
    auto music = std::make_shared<NavigationController>(titled("Music"));
    auto settings = std::make_shared<NavigationController>(titled("Settings"));
    tabs->setViewControllers({music, settings});
    window->setRootViewController(tabs);
    music->pushViewController(titled("Artists"), false);
    settings->pushViewController(titled("Player"), false);
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(window->goBack());
    advance(1.0);
    EXPECT_EQ(settings->viewControllers().size(), 1u);
    EXPECT_EQ(music->viewControllers().size(), 2u);

    tabs->view().removeFromSuperview();
    window->setRootViewController(root);
    auto inner = std::make_shared<NavigationController>(titled("Players"));
    inner->pushViewController(titled("Kitchen"), false);
    root->pushViewController(inner, false);
    EXPECT_TRUE(window->goBack());
    advance(1.0);
    EXPECT_EQ(inner->viewControllers().size(), 1u);
    EXPECT_EQ(root->viewControllers().size(), 3u);
    EXPECT_TRUE(window->goBack());
    advance(1.0);
    EXPECT_EQ(rootTop(), "Albums");
}

}  // namespace
}  // namespace hv
