/*
 * Puts a text field inside a panel of a window and takes it through gaining and losing first
 * responder, checking what the keyboard, its notifications, the delegate and the tree dump report.
 * The panel lets a test end the editing from an ancestor of the field instead of from the field
 * itself. Keyboard notifications collect in one list in order of arrival, and a test reads them by
 * position, so an extra or missing one shifts what follows. The keyboard is shared by all tests,
 * so teardown gives it up again.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewTreeDump.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A field in a panel of the window; the keyboard's notifications noted
// with the frame they carry.
class TextFieldInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        panel = std::make_shared<View>(Rect{100, 100, 400, 300});
        window->addSubview(panel);
        field = std::make_shared<TextField>(Rect{20, 20, 200, 31});
        panel->addSubview(field);
        for (const char* name : {Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillHide, Keyboard::kDidHide}) {
            // The frame is read while the notification is delivered, so the list holds what was
            // announced at that moment, not where the keyboard ended up later.
            observers.push_back(NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const Notification& n) { heard.push_back({n.name, Keyboard::endFrame(n.userInfo)}); }));
        }
    }
    void TearDown() override {
        // The shared keyboard must not stay up for the next test. A test body's locals are gone by
        // now, so a delegate that captures them needs its editing finished within the body.
        field->resignFirstResponder();
        UITest::TearDown();
    }
    struct Heard {
        std::string name;
        Rect frame;
    };
    std::shared_ptr<View> panel;
    std::shared_ptr<TextField> field;
    std::vector<Registration> observers;
    std::vector<Heard> heard;
};

TEST_F(TextFieldInputTest, AnInputViewShowsInTheKeyboardsPlaceAndTheNotificationsCarryItsFrame) {
    auto input = std::make_shared<View>(Rect{0, 0, 320, 260});
    field->setInputView(input);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Of the input view's own 320 x 260 only the height survives: it is stretched to the window's
    // 1024 and placed at y 768 - 260 = 508, against the bottom edge.
    Rect shown{0, 768 - 260, 1024, 260};
    EXPECT_EQ(input->superview(), window.get());
    EXPECT_EQ(input->frame(), shown);
    EXPECT_EQ(Keyboard::shared().inputView(), input.get());
    // Both show notifications have arrived by the time becomeFirstResponder returns; entries 0 and
    // 1 are the showing, 2 and 3 the hiding.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, Keyboard::kWillShow);
    EXPECT_EQ(heard[1].frame, shown);

    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(input->superview());
    EXPECT_FALSE(Keyboard::shared().inputView());
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[2].name, Keyboard::kWillHide);
    EXPECT_EQ(heard[3].frame, shown.offsetBy(0, 260)) << "it leaves below the window";

    field->setInputView(nullptr);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The hiding before ended at y 768 with height 260, so a height of 0 also proves that a new
    // notification came.
    EXPECT_EQ(heard.back().frame, (Rect{0, 768, 1024, 0})) << "without one, the hardware keyboard takes no room";
}

TEST_F(TextFieldInputTest, TheKeyboardTraitsAndBorderAreKeptAndShowInTheTree) {
    EXPECT_EQ(field->dumpedState(), "");
    field->setKeyboardType(KeyboardType::NumberPad);
    field->setReturnKeyType(ReturnKeyType::Done);
    field->setAutocorrectionType(TextAutocorrectionType::No);
    field->setAutocapitalizationType(TextAutocapitalizationType::None);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    EXPECT_EQ(field->traits().keyboardType, KeyboardType::NumberPad);
    // One unbroken string is searched for, so the order of the traits and the single spaces
    // between them are checked as well.
    EXPECT_NE(dumpTree(*window).find("keyboard=NumberPad return=Done autocorrection=No capitalization=None border=RoundedRect"),
              std::string::npos)
        << dumpTree(*window);
}

TEST_F(TextFieldInputTest, EndEditingAsksTheDelegateUnlessForced) {
    int ended = 0;
    TextFieldDelegate delegate;
    delegate.shouldEndEditing = [](TextField&) { return false; };
    delegate.didEndEditing = [&](TextField&, EditingEnd) { ++ended; };
    field->setDelegate(delegate);
    // A sibling of the panel, so the field is not among its descendants.
    auto elsewhere = std::make_shared<View>(Rect{600, 100, 100, 100});
    window->addSubview(elsewhere);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(elsewhere->endEditing(false)) << "no editing inside it";
    // The panel is not the first responder itself; the request reaches the field inside it, whose
    // delegate refuses.
    EXPECT_FALSE(panel->endEditing(false));
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(panel->endEditing(true));
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(Keyboard::shared().isVisible());
    // The refused attempt did not count as an end, and the forced one still told the delegate.
    EXPECT_EQ(ended, 1);
}

// Escape brings back the text the editing began with, or the one Return
// kept last, as typing would (the field's actions hear it), and ends the
// editing cancelled whatever the delegate would say of its end; any other
// end keeps what was typed.
TEST_F(TextFieldInputTest, EscapeBringsBackTheTextBeforeTheEditingAndEndsItCancelled) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;  // "ESC" for Escape, "END" for a touch elsewhere
        const char* shown;
        EditingEnd end;
    };
    // In the third case Return makes "Kitchen X2" the text to go back to without ending the
    // editing, so Escape drops just the "!".
    const Case cases[] = {
        {"typed, then Escape", {" X2", "ESC"}, "Kitchen", EditingEnd::Cancelled},
        {"deleted, then Escape", {"\b", "\b", "ESC"}, "Kitchen", EditingEnd::Cancelled},
        {"Return, more typed, then Escape", {" X2", "\n", "!", "ESC"}, "Kitchen X2", EditingEnd::Cancelled},
        {"typed, then ended elsewhere", {" X2", "END"}, "Kitchen X2", EditingEnd::Committed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's list of the same name. Questions to the delegate and texts after a
        // change share it, so its last entry tells which came last.
        std::vector<std::string> heard;
        std::vector<EditingEnd> ends;
        TextFieldDelegate delegate;
        delegate.shouldEndEditing = [&](TextField&) {
            heard.push_back("asked to end");
            return true;
        };
        delegate.didEndEditing = [&](TextField&, EditingEnd end) { ends.push_back(end); };
        field->setDelegate(delegate);
        // The field outlives a pass of the loop, but the action added in the pass before refers to
        // that pass's list, so it has to go first.
        field->removeTarget(nullptr, ValueChanged);
        field->addTarget(this, [&](Control&) { heard.push_back(field->text()); }, ValueChanged);
        // Set before the editing begins, since the text at that moment is what Escape restores.
        field->setText("Kitchen");
        ASSERT_TRUE(field->becomeFirstResponder());
        // Copying into a std::string makes the comparisons below compare characters, not pointers.
        for (std::string key : c.keys) {
            if (key == "ESC") {
                window->typeEscape();
            } else if (key == "END") {
                panel->endEditing(false);
            } else if (key == "\b") {
                window->typeBackspace();
            } else {
                window->typeText(key);
            }
        }
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_FALSE(field->isEditing());
        EXPECT_EQ(window->firstResponder(), nullptr);
        EXPECT_EQ(ends, std::vector<EditingEnd>{c.end});
        ASSERT_FALSE(heard.empty());
        if (c.end == EditingEnd::Cancelled) {
            EXPECT_EQ(heard.back(), c.shown) << "told as typing is";
        }
        // Escape ends the editing without asking; the unforced end through the panel asks exactly
        // once.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "asked to end"), c.end == EditingEnd::Committed ? 1 : 0);
    }
}

}  // namespace
}  // namespace hv
