#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Animator.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/NavigationBar.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/PopoverController.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewDriver.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A screen with an editing toolbar, as the players page has: it notes the
// items tapped and the editing changes it is asked for.
class EditingScreen : public ViewController {
public:
    EditingScreen() {
        sync = item(std::make_shared<BarButtonItem>(solidImage(255, 255, 255, 28, 28), BarButtonItemStyle::Plain, this,
                                                    [this](BarButtonItem&) { heard.push_back("sync"); }),
                    "Synchronize");
        unsync = item(std::make_shared<BarButtonItem>("Unsync", BarButtonItemStyle::Bordered, this,
                                                      [this](BarButtonItem&) { heard.push_back("unsync"); }),
                      "");
        done = std::make_shared<BarButtonItem>(BarButtonSystemItem::Done, this,
                                               [this](BarButtonItem&) { heard.push_back("done"); });
        selectButton = std::make_shared<Button>(Rect{0, 0, 28, 28});
        selectButton->setAccessibilityLabel("Select all players");
        selectButton->addTarget(this, [this](Control&) { heard.push_back("select"); }, TouchUpInside);
        select = std::make_shared<BarButtonItem>(selectButton);
        items = {select, sync, BarButtonItem::space(BarButtonSystemItem::FixedSpace, 10), unsync,
                 BarButtonItem::space(BarButtonSystemItem::FlexibleSpace),
                 BarButtonItem::space(BarButtonSystemItem::FlexibleSpace), done};
        setToolbarItems(items, false);
        navigationItem().setRightBarButtonItem(editButtonItem());
    }
    void setEditing(bool editing, bool animated) override {
        ViewController::setEditing(editing, animated);
        heard.push_back(std::string(editing ? "editing" : "not editing") + (animated ? " animated" : ""));
    }

    std::shared_ptr<Button> selectButton;
    std::shared_ptr<BarButtonItem> select, sync, unsync, done;
    std::vector<std::shared_ptr<BarButtonItem>> items;
    std::vector<std::string> heard;

private:
    static std::shared_ptr<BarButtonItem> item(std::shared_ptr<BarButtonItem> made, const std::string& label) {
        if (!label.empty()) made->setAccessibilityLabel(label);
        return made;
    }
};

class ToolbarTest : public DrivenUITest {
protected:
    std::shared_ptr<NavigationController> shownNavigation(std::shared_ptr<ViewController> root) {
        auto navigation = std::make_shared<NavigationController>(std::move(root));
        navigation->view().setFrame(window->bounds());
        window->addSubview(navigation->viewPointer());
        return navigation;
    }
    View* shown(const std::string& label) { return driver->findByLabel(label); }
};

// Items lie from the left, fixed spaces at their width and the flexible
// ones sharing what is left; a disabled item takes no tap until it is
// enabled again, and a change of title or label shows at once. The bar
// shows the items of the screen on top only.
TEST_F(ToolbarTest, TheToolbarShowsTheTopScreensItemsSpacedByTheirKindAndFollowsTheirStates) {
    auto page = std::make_shared<EditingScreen>();
    auto navigation = shownNavigation(page);
    navigation->setToolbarHidden(false, false);
    window->layoutIfNeeded();
    const double width = window->bounds().size.width;
    Toolbar& bar = navigation->toolbar();
    ASSERT_EQ(bar.items().size(), 7u);
    View* select = shown("Select all players");
    View* sync = shown("Synchronize");
    View* unsync = shown("Unsync");
    View* done = shown("Done");
    ASSERT_TRUE(select && sync && unsync && done);
    EXPECT_EQ(select->frame(), (Rect{6, 8, 28, 28}));
    EXPECT_EQ(sync->frame().minX(), 34);
    EXPECT_EQ(unsync->frame().minX(), sync->frame().maxX() + 10);
    EXPECT_EQ(done->frame().maxX(), width - 6);
    EXPECT_EQ(bar.viewForItem(*page->items[4])->frame().width(), bar.viewForItem(*page->items[5])->frame().width());

    // Plain shows the image alone, bordered a rounded button, done the blue one.
    EXPECT_EQ(static_cast<Button*>(sync)->buttonType(), ButtonType::Custom);
    EXPECT_EQ(static_cast<Button*>(unsync)->buttonType(), ButtonType::RoundedRect);
    EXPECT_NE(done->backgroundColor(), unsync->backgroundColor());

    page->unsync->setEnabled(false);
    page->select->setEnabled(false);
    EXPECT_FALSE(driver->tap(*shown("Unsync")));
    EXPECT_FALSE(driver->tap(*shown("Select all players")));
    // The printed tree tells a disabled item, for scripted runs.
    auto lineOf = [tree = dumpTree(bar)](const std::string& label) {
        size_t at = tree.find("\"" + label + "\"");
        return at == std::string::npos ? std::string() : tree.substr(at, tree.find('\n', at) - at);
    };
    EXPECT_TRUE(lineOf("Unsync").ends_with(" disabled")) << lineOf("Unsync");
    EXPECT_FALSE(lineOf("Synchronize").ends_with(" disabled")) << lineOf("Synchronize");
    page->select->setEnabled(true);
    EXPECT_TRUE(driver->tap(*shown("Select all players")));
    EXPECT_TRUE(driver->tap(*shown("Synchronize")));
    page->unsync->setEnabled(true);
    page->unsync->setTitle("Unsync all");
    ASSERT_TRUE(shown("Unsync all"));
    EXPECT_TRUE(driver->tap(*shown("Unsync all")));
    EXPECT_TRUE(driver->tap(*shown("Done")));
    EXPECT_EQ(page->heard, (std::vector<std::string>{"select", "sync", "unsync", "done"}));

    auto picker = std::make_shared<ViewController>();
    navigation->pushViewController(picker, false);
    EXPECT_TRUE(bar.items().empty());
    EXPECT_FALSE(shown("Synchronize"));
    page->sync->setEnabled(false);
    navigation->popViewControllerAnimated(false);
    window->layoutIfNeeded();
    ASSERT_TRUE(shown("Synchronize"));
    EXPECT_FALSE(driver->tap(*shown("Synchronize")));
    // A screen's new items reach the bar while it is on top.
    page->setToolbarItems({page->done}, true);
    advance(Animator::kTransitionDuration);
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_FALSE(shown("Unsync all"));
}

// The edit button toggles editing, animated, reading "Done" in the done
// style while editing and "Edit" bordered outside it.
TEST_F(ToolbarTest, TheEditButtonTogglesEditingAndSaysWhichWayItGoes) {
    auto page = std::make_shared<EditingScreen>();
    auto navigation = shownNavigation(page);
    auto& edit = *page->editButtonItem();
    EXPECT_EQ(edit.style(), BarButtonItemStyle::Bordered);
    ASSERT_TRUE(shown("Edit"));
    EXPECT_TRUE(driver->tap(*shown("Edit")));
    EXPECT_TRUE(page->isEditing());
    EXPECT_EQ(edit.style(), BarButtonItemStyle::Done);
    ASSERT_TRUE(shown("Done") && shown("Done")->isDescendantOf(&navigation->navigationBar()));
    EXPECT_TRUE(driver->tap(*shown("Done")));
    EXPECT_FALSE(page->isEditing());
    // From code the button follows too.
    page->setEditing(true, false);
    EXPECT_EQ(edit.title(), "Done");
    EXPECT_EQ(page->heard, (std::vector<std::string>{"editing animated", "not editing animated", "editing"}));
}

// The toolbar's height counts in the popover's size while it shows; a
// screen modal in its popover keeps it open against a touch outside, and
// once it is gone that touch closes the popover again.
TEST_F(ToolbarTest, AShownToolbarAddsItsHeightToThePopoverAndAModalScreenKeepsThePopoverOpen) {
    auto page = std::make_shared<EditingScreen>();
    page->setContentSizeForViewInPopover({347, 400});
    auto navigation = std::make_shared<NavigationController>(page);
    PopoverController popover(navigation);
    int dismissed = 0;
    popover.setDidDismissHandler(page.get(), [&](PopoverController&) { ++dismissed; });
    // Beside the window's middle, where a tap outside it lands.
    popover.presentPopoverFromRect({100, 100, 10, 10}, *window, PopoverArrowUp, false);
    auto size = [&] { return navigation->view().presentationSize(); };
    const double bar = NavigationBar::kHeight;
    EXPECT_EQ(size(), (Size{347, 400 + bar}));
    navigation->setToolbarHidden(false, true);
    advance(Animator::kTransitionDuration / 2);
    EXPECT_GT(size().height, 400 + bar);
    EXPECT_LT(size().height, 444 + bar);
    advance(Animator::kTransitionDuration / 2);
    EXPECT_EQ(size(), (Size{347, 444 + bar}));
    navigation->setToolbarHidden(true, false);
    EXPECT_EQ(navigation->view().frame().size, (Size{347, 400 + bar}));

    auto picker = std::make_shared<ViewController>();
    picker->setModalInPopover(true);
    navigation->pushViewController(picker, false);
    View* outside = shown("PopoverDismiss");
    ASSERT_TRUE(outside);
    EXPECT_TRUE(driver->tap(*outside));
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(navigation->view().window());
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(driver->tap(*outside));
    EXPECT_EQ(dismissed, 1);
}

}  // namespace
}  // namespace hv
