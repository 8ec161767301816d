/*
 * Taps and types into a text view in a window as a user would, and checks how its delegate, its
 * neighbours and its inset observer take part. A tap makes the view first responder, and typing or
 * deleting then asks the delegate before the text changes. Several callbacks call back into the
 * view that is calling them, so the tests also fix how nested calls settle. The inset and toolbar
 * tests need no editing and share just the window and driver.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Utf8.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Toolbar.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

// An editable text view on the window, with "@" and a switch beside it, as
// a composer lays them out.
class TextViewEditingTest : public DrivenUITest {
protected:
    void SetUp() override {
        DrivenUITest::SetUp();
        textView = std::make_shared<TextView>(Rect{20, 60, 400, 200});
        window->addSubview(textView);
        at = std::make_shared<Button>(Rect{440, 60, 44, 44}, ButtonType::RoundedRect);
        at->setTitle("@", StateNormal);
        at->setAccessibilityLabel("@");
        // Replaces the whole text instead of typing a character, so the view has to keep its
        // editing and its insertion point usable across setText.
        at->addTarget(this, [this](Control&) { textView->setText(textView->text() + "@"); }, TouchUpInside);
        window->addSubview(at);
        onOff = std::make_shared<Switch>(Rect{440, 120, 94, 27});
        onOff->setAccessibilityLabel("Include URL");
        window->addSubview(onOff);
    }

    // One question put to the delegate: the units to be replaced and what would take their place,
    // empty for a deletion.
    struct Change {
        Range range;
        std::string replacement;
    };

    std::shared_ptr<TextView> textView;
    std::shared_ptr<Button> at;
    std::shared_ptr<Switch> onOff;
};

TEST_F(TextViewEditingTest, TypingAndDeletingAskTheDelegateWithTheRangeInUtf16Units) {
    std::vector<Change> asked;
    size_t room = 6;
    TextViewDelegate delegate;
    delegate.shouldChangeTextInRange = [&](TextView& view, Range range, const std::string& replacement) {
        asked.push_back({range, replacement});
        // The length after the change, in UTF-16 units: what is there, less what goes, plus what
        // comes. The emoji gives 2 - 0 + 2 = 4, which fits in 6; "toolong" gives 4 - 0 + 7 = 11,
        // which does not.
        return utf16Length(view.text()) - range.length + utf16Length(replacement) <= room;
    };
    textView->setDelegate(std::move(delegate));
    ASSERT_TRUE(driver->tap(*textView));
    ASSERT_TRUE(driver->typeText("a\u266A"));
    ASSERT_TRUE(driver->typeText("\U0001F3B5"));
    EXPECT_EQ(textView->text(), "a\u266A\U0001F3B5") << "the note and the emoji take 1 + 2 units";
    // True although the text is refused: the driver reports that the typing was delivered, not
    // that it changed anything.
    ASSERT_TRUE(driver->typeText("toolong"));
    EXPECT_EQ(textView->text(), "a\u266A\U0001F3B5") << "refused: 4 + 7 units exceed the room";
    window->typeBackspace();
    EXPECT_EQ(textView->text(), "a\u266A");

    // One question for each typed string, not for each character, and the refused one is counted
    // too.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].range, (Range{0, 0}));
    EXPECT_EQ(asked[0].replacement, "a\u266A");
    // The insertion point is at 2 because "a" and the note are one unit each, although they take 1
    // + 3 bytes in UTF-8.
    EXPECT_EQ(asked[1].range, (Range{2, 0}));
    EXPECT_EQ(asked[2].range, (Range{4, 0}));
    EXPECT_EQ(asked[3].range, (Range{2, 2})) << "the emoji's surrogate pair goes as one";
    EXPECT_EQ(asked[3].replacement, "");
}

TEST_F(TextViewEditingTest, TheDelegateMayRefuseToEndEditingButAForcedEndGoesPastIt) {
    int asked = 0;
    bool allow = false;
    TextViewDelegate delegate;
    delegate.shouldEndEditing = [&](TextView&) {
        ++asked;
        return allow;
    };
    textView->setDelegate(std::move(delegate));
    ASSERT_TRUE(driver->tap(*textView));
    EXPECT_FALSE(textView->resignFirstResponder());
    EXPECT_TRUE(textView->isEditing());
    EXPECT_EQ(window->firstResponder(), textView.get());

    // A forced end still asks the delegate, which brings the count to 2, but goes ahead in spite
    // of the answer.
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(textView->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(asked, 2);

    allow = true;
    ASSERT_TRUE(driver->tap(*textView));
    EXPECT_TRUE(textView->resignFirstResponder());
    EXPECT_EQ(asked, 3);
}

// The composer's delegate sends when editing ends, and its send ends the
// editing again: the inner end must not be undone by the outer one.
TEST_F(TextViewEditingTest, ADelegateThatEndsTheEditingWhileAskedLeavesItEndedOnce) {
    int ends = 0;
    TextViewDelegate delegate;
    // Counts the questions, not the ends. The first question resigns again from inside, which asks
    // a second time and finishes the editing; the outer call then gets its yes with nothing left
    // to end. Without the check for 1 the nesting would not stop.
    delegate.shouldEndEditing = [&](TextView& view) {
        if (++ends == 1) view.resignFirstResponder();
        return true;
    };
    textView->setDelegate(std::move(delegate));
    ASSERT_TRUE(driver->tap(*textView));
    EXPECT_TRUE(textView->resignFirstResponder());
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(textView->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(TextViewEditingTest, TappingAButtonOrASwitchLeavesTheTextViewEditing) {
    ASSERT_TRUE(driver->tap(*textView));
    ASSERT_TRUE(driver->typeText("hello "));
    ASSERT_TRUE(driver->tap(*driver->findByLabel("@")));
    ASSERT_TRUE(driver->toggleSwitch(*onOff));
    EXPECT_TRUE(onOff->isOn());
    EXPECT_EQ(window->firstResponder(), textView.get());
    ASSERT_TRUE(driver->typeText("there"));
    // "there" landing after the "@" shows that typing goes on at the end of the text the button
    // set.
    EXPECT_EQ(textView->text(), "hello @there");
}

TEST_F(TextViewEditingTest, TheContentInsetsObserverHearsEachChangeAndMayUndoIt) {
    std::vector<EdgeInsets> heard;
    Registration observing = textView->observeContentInset([&](ScrollView& view) {
        heard.push_back(view.contentInset());
        // Setting the inset in here calls this observer again, nested; the bottom is 0 by then, so
        // the branch is skipped and the nesting stops at two calls.
        if (view.contentInset().bottom != 0) {
            EdgeInsets inset = view.contentInset();
            inset.bottom = 0;
            view.setContentInset(inset);
        }
    });
    // The third value is the bottom. The observer notes 264 before undoing it, then 0 from its own
    // change.
    textView->setContentInset({0, 0, 264, 0});
    EXPECT_EQ(textView->contentInset(), EdgeInsets{});
    textView->setContentInset({});
    ASSERT_EQ(heard.size(), 2u) << "an unchanged inset tells nothing";
    EXPECT_EQ(heard[0].bottom, 264);
    EXPECT_EQ(heard[1].bottom, 0);

    // Dropping the registration ends the observing, so the 100 set next is neither noted nor
    // undone.
    observing.reset();
    textView->setContentInset({0, 0, 100, 0});
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(textView->contentInset().bottom, 100);
}

// A composer's bar stands on its own page, not under a navigation stack.
TEST_F(TextViewEditingTest, AToolbarOnItsOwnSpreadsItsItemsAroundFlexibleSpaces) {
    int cancels = 0;
    auto cancel = std::make_shared<BarButtonItem>("Cancel", BarButtonItemStyle::Plain, this,
                                                  [&](BarButtonItem&) { ++cancels; });
    auto tweet = std::make_shared<BarButtonItem>("Tweet", BarButtonItemStyle::Bordered, this, [](BarButtonItem&) {});
    auto bar = std::make_shared<Toolbar>(Rect{0, 0, 540, 44});
    bar->setItems({cancel, BarButtonItem::space(BarButtonSystemItem::FlexibleSpace), tweet});
    window->addSubview(bar);
    // The items' frames are read below, so the layout has to be done first.
    window->layoutIfNeeded();
    View* left = bar->viewForItem(*cancel);
    View* right = bar->viewForItem(*tweet);
    ASSERT_TRUE(left && right);
    // The bounds are loose because button widths depend on their titles: Cancel must end within
    // the first 120 points of 540, and Tweet must begin within the last 120.
    EXPECT_LT(left->frame().maxX(), 120);
    EXPECT_GT(right->frame().minX(), 420);
    EXPECT_NEAR(right->frame().maxX(), 540, 12);
    ASSERT_TRUE(driver->tap(*left));
    EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace hv
