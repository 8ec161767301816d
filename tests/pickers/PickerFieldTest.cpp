/*
 * Checks the text fields that open a picker instead of the keyboard, in both placements: as the
 * keyboard's input view and as a panel of their own in the window. The fixture's place() makes a
 * field, puts it in the window and hooks up observers and a delegate, which write to two shared
 * logs: heard for keyboard notifications and calls for delegate calls. Tests begin an editing,
 * move the clock past the picker's timed steps and compare the logs, the field's text and whether
 * the picker still exists. Weak pointers are used for that last check, since a strong one would
 * keep the picker alive.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/pickers/HVOptionsInput.h"
#include "Classes/pickers/HVOptionsPicker.h"
#include "Classes/pickers/HVTimeInput.h"
#include "Classes/pickers/HVTimePicker.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/DatePicker.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/PickerView.h"
#include "PickerTestSupport.h"

namespace hv {
namespace {

// A field in the window; the keyboard notifications it posts are noted
// with the time they came and what they carry.
class PickerFieldTest : public DrivenUITest {
protected:
    // One notification as it arrived; at counts seconds from the fixture's start, not from the
    // clock's zero.
    struct Heard {
        std::string name;
        double at;
        Value info;
    };
    void TearDown() override {
        // The editing ends first: the keyboard is the process's, and would
        // stay shown into the next test. Gone before the fixture's last
        // steps of the clock: a field's picker goes half a second after the
        // field.
        window->endEditing(true);
        // The window and the fixture each hold the field, so both have to let go before it can be
        // destroyed.
        for (auto& field : fields) field->removeFromSuperview();
        fields.clear();
        observers.clear();
        DrivenUITest::TearDown();
    }
    // Observers are tied to this one field as the sender, so another field's notifications reach
    // the log only through its own observers. They are added after the constructor has run, which
    // is early enough for the did-show of a picker made there, as that comes 0.5 s later. The
    // field is also kept in fields, so it outlives the test's own pointer until TearDown.
    template <class Field>
    std::shared_ptr<Field> place(PickerPlacement placement) {
        auto field = std::make_shared<Field>(Rect{100, 100, 200, 31}, placement);
        window->addSubview(field);
        for (const char* name : {Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillHide, Keyboard::kDidHide}) {
            observers.push_back(NotificationCenter::defaultCenter().addObserver(
                this, name, field.get(), [this](const Notification& n) { heard.push_back({n.name, clock->now() - start, n.userInfo}); }));
        }
        field->setDelegate(noting(*field));
        fields.push_back(field);
        return field;
    }
    // The closures read allowBegin and answerReturn when they are called, so a test may change the
    // answers after the field is placed. A "return" is logged before the answer is given, and so
    // also when it is refused.
    TextFieldDelegate noting(TextField&) {
        TextFieldDelegate delegate;
        delegate.shouldBeginEditing = [this](TextField&) { return allowBegin; };
        delegate.didBeginEditing = [this](TextField&) { calls.push_back("begin"); };
        delegate.didEndEditing = [this](TextField&, EditingEnd end) {
            calls.push_back(end == EditingEnd::Cancelled ? "cancelled" : "end");
        };
        delegate.shouldReturn = [this](TextField&) {
            calls.push_back("return");
            return answerReturn;
        };
        return delegate;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const Heard& h : heard) list.push_back(h.name);
        return list;
    }
    // Keys differ from titles so that a test can tell whether a field holds "b" or "Berry".
    static Value options() { return Value::dictionary({{"b", "Berry"}, {"a", "Apple"}}); }

    // Relies on the base fixture having made the clock by the time this member is initialised. A
    // test that times several editings sets it anew for each.
    double start = clock->now();
    std::vector<std::shared_ptr<View>> fields;
    std::vector<Registration> observers;
    std::vector<Heard> heard;
    std::vector<std::string> calls;
    bool allowBegin = true;
    bool answerReturn = true;
};

// Without input views the field makes the keyboard's notifications itself,
// with the values a keyboard of 320 by 260 would carry.
TEST_F(PickerFieldTest, WithoutInputViewsOneEditingPostsTheFourNotificationsInTime) {
    auto time = place<HVTimeInput>(PickerPlacement::OwnPanel);
    // Without this the time field would open the ordinary keyboard and show no picker.
    time->setIsTimePicker(true);
    auto options = place<HVOptionsInput>(PickerPlacement::OwnPanel);
    // The local variable hides the fixture's function of the same name, hence the qualified call.
    options->setOptions(PickerFieldTest::options());
    for (HVPickerField* field : std::initializer_list<HVPickerField*>{time.get(), options.get()}) {
        SCOPED_TRACE(field->className());
        heard.clear();
        calls.clear();
        // Both logs and the time origin are reset for each field, so the times below count from
        // the start of its own editing.
        start = clock->now();
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(window->firstResponder(), field);
        EXPECT_FALSE(Keyboard::shared().isVisible()) << "the keyboard stays away";
        std::weak_ptr<View> panel = time.get() == field ? time->picker()->viewPointer() : options->picker()->viewPointer();
        EXPECT_EQ(panel.lock()->superview(), window.get());
        // Did-show is due at 0.5 s: 0.45 s is just short of it, and the next step, to 0.55 s, goes
        // past it.
        advance(0.45);
        EXPECT_EQ(names(), std::vector<std::string>{Keyboard::kWillShow});
        advance(0.1);
        ASSERT_TRUE(field->resignFirstResponder());
        EXPECT_EQ(window->firstResponder(), nullptr);
        double hidAt = clock->now() - start;
        // Counted from the resignation, did-hide is due at 0.3 s: at 0.25 s three notifications
        // are in, at 0.35 s all four. The last step below reaches 0.55 s, past the picker's
        // release at 0.5 s.
        advance(0.25);
        EXPECT_EQ(heard.size(), 3u);
        advance(0.1);
        ASSERT_EQ(names(), (std::vector<std::string>{Keyboard::kWillShow, Keyboard::kDidShow, Keyboard::kWillHide,
                                                     Keyboard::kDidHide}));
        EXPECT_NEAR(heard[1].at, 0.5, 1e-9);
        EXPECT_NEAR(heard[3].at - heard[2].at, 0.3, 1e-9);
        EXPECT_NEAR(heard[2].at, hidAt, 1e-9);
        EXPECT_EQ(heard[0].info[Keyboard::kAnimationCurveKey].intValue(), 0);
        EXPECT_EQ(heard[0].info[Keyboard::kAnimationDurationKey].doubleValue(), 0.3);
        // The centres are the same in all four: x is half of 320, and y lies half of 260 below or
        // above the window's edge, 898 at the beginning and 638 at the end. Only the bounds tell
        // hiding from showing, with y at 768 - 260 = 508 instead of 0.
        for (const Heard& h : heard) {
            bool hiding = h.name == Keyboard::kWillHide || h.name == Keyboard::kDidHide;
            EXPECT_EQ(Keyboard::point(h.info[Keyboard::kCenterBeginKey]), (Point{160, 768 + 130})) << h.name;
            EXPECT_EQ(Keyboard::point(h.info[Keyboard::kCenterEndKey]), (Point{160, 768 - 130})) << h.name;
            EXPECT_EQ(Keyboard::rect(h.info[Keyboard::kBoundsKey]), (Rect{0, hiding ? 768 - 260.0 : 0, 320, 260})) << h.name;
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end"}));
        advance(0.2);
        EXPECT_TRUE(panel.expired()) << "the picker went 0.5 s after it slid out";
    }
}

// Done writes the chosen value unless should-return says no, which puts
// the earlier text back; a dictionary field holds the key.
TEST_F(PickerFieldTest, DoneWritesTheChoiceUnlessShouldReturnSaysNo) {
    for (PickerPlacement placement : {PickerPlacement::InputView, PickerPlacement::OwnPanel}) {
        auto field = place<HVOptionsInput>(placement);
        field->setOptions(options());
        field->setText("Apple");
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(field->picker()->value(), "a") << "the row of the text shows";
        advance(0.5);
        ASSERT_TRUE(driver->pick(field->picker()->picker(), "Berry"));
        answerReturn = false;
        // Called directly, as the picker calls its delegate on Done. The wheel already stands on
        // Berry, yet the refusal leaves "Apple" in the field; the tap below takes the real route
        // with the refusal lifted and writes the key.
        EXPECT_FALSE(field->HVPickerShouldReturn(*field->picker()));
        EXPECT_EQ(field->text(), "Apple");
        answerReturn = true;
        ASSERT_TRUE(driver->tap(*doneButton(field->picker()->view())));
        EXPECT_EQ(field->text(), "b");
        EXPECT_TRUE(field->picker()) << "Done leaves the picker open";
        field->resignFirstResponder();
    }
    auto time = place<HVTimeInput>(PickerPlacement::InputView);
    time->setIsTimePicker(true);
    time->setText("7:30 PM");
    ASSERT_TRUE(time->becomeFirstResponder());
    answerReturn = false;
    EXPECT_FALSE(time->HVPickerShouldReturn(*time->picker()));
    EXPECT_EQ(time->text(), "7:30 PM");
    answerReturn = true;
    // Moves the wheel a quarter of an hour on, to 7:45 PM. The expected text is formatted from the
    // picker's own date, so the check does not depend on the formatter's spelling, and the last
    // comparison shows that the text did change.
    time->picker()->setDate(*HVTimeFormatter::dateFromString("7:30 PM") + 15 * 60);
    EXPECT_TRUE(time->HVPickerShouldReturn(*time->picker()));
    EXPECT_EQ(time->text(), HVTimeFormatter::stringFromDate(time->picker()->date()));
    EXPECT_NE(time->text(), "7:30 PM");
}

// Escape closes the picker however it shows, past a veto of the end, and
// ends the editing cancelled: the field keeps what Done chose last, and a
// choice turned to without Done is dropped.
TEST_F(PickerFieldTest, EscapeKeepsWhatDoneChoseAndEndsTheEditingCancelled) {
    for (PickerPlacement placement : {PickerPlacement::InputView, PickerPlacement::OwnPanel}) {
        SCOPED_TRACE(placement == PickerPlacement::InputView ? "input view" : "own panel");
        calls.clear();
        auto field = place<HVOptionsInput>(placement);
        field->setOptions(options());
        field->setText("Apple");
        // Setting a delegate replaces the one from place(), so the logging closures are built
        // again before the veto is added.
        TextFieldDelegate delegate = noting(*field);
        delegate.shouldEndEditing = [](TextField&) { return false; };
        field->setDelegate(delegate);
        ASSERT_TRUE(field->becomeFirstResponder());
        advance(0.5);
        // Berry is confirmed with Done, then the wheel goes back to Apple without it. The text
        // must end as "b": "a" would mean that Escape took the wheel's row, "Apple" that it undid
        // the confirmed choice.
        ASSERT_TRUE(driver->pick(field->picker()->picker(), "Berry"));
        ASSERT_TRUE(driver->tap(*doneButton(field->picker()->view())));
        ASSERT_TRUE(driver->pick(field->picker()->picker(), "Apple"));
        std::weak_ptr<View> panel = field->picker()->viewPointer();
        window->typeEscape();
        EXPECT_EQ(window->firstResponder(), nullptr);
        EXPECT_EQ(field->text(), "b");
        EXPECT_EQ(calls, (std::vector<std::string>{"begin", "return", "cancelled"}));
        advance(0.6);
        auto gone = panel.lock();
        // Either outcome is accepted: the view destroyed, or still alive but in no window.
        EXPECT_TRUE(!gone || !gone->window()) << "the picker shows no more";
    }
}

// With input views the picker shows where the keyboard would; the time
// field's one picker tells it has appeared 0.5 s after the field is made.
TEST_F(PickerFieldTest, WithInputViewsTheTimePickerIsMadeOnceAndShowsInTheKeyboardsPlace) {
    auto time = place<HVTimeInput>(PickerPlacement::InputView);
    // This raw pointer is kept to compare identity: the same picker must still be there once the
    // editing has begun.
    HVTimePicker* made = time->picker();
    ASSERT_TRUE(made);
    advance(0.45);
    EXPECT_TRUE(heard.empty());
    advance(0.1);
    EXPECT_EQ(names(), std::vector<std::string>{Keyboard::kDidShow});

    time->setIsTimePicker(true);
    // Reading the time and writing it again gives the formatter's own spelling, which the later
    // comparisons with stringFromDate need.
    std::string evening = HVTimeFormatter::stringFromDate(*HVTimeFormatter::dateFromString("7:30 PM"));
    time->setText(evening);
    ASSERT_TRUE(time->becomeFirstResponder());
    EXPECT_EQ(time->picker(), made);
    EXPECT_EQ(Keyboard::shared().inputView(), &made->view());
    EXPECT_EQ(made->picker().minuteInterval(), HVTimeInput::kMinuteInterval);
    EXPECT_EQ(HVTimeFormatter::stringFromDate(made->date()), evening);
    ASSERT_TRUE(time->resignFirstResponder());

    // A text that is no time leaves the wheel where it was.
    time->setText("half past seven");
    ASSERT_TRUE(time->becomeFirstResponder());
    EXPECT_EQ(HVTimeFormatter::stringFromDate(made->date()), evening);
    time->resignFirstResponder();
}

TEST_F(PickerFieldTest, ATimeFieldThatIsNoTimePickerOpensTheKeyboardAndMakesNoSecondPicker) {
    for (PickerPlacement placement : {PickerPlacement::InputView, PickerPlacement::OwnPanel}) {
        auto time = place<HVTimeInput>(placement);
        // Compared before and after the editing begins, so the check holds whether or not the
        // constructor made a picker in this placement.
        HVTimePicker* made = time->picker();
        ASSERT_TRUE(time->becomeFirstResponder());
        EXPECT_TRUE(Keyboard::shared().isVisible());
        EXPECT_FALSE(Keyboard::shared().inputView());
        EXPECT_EQ(time->picker(), made);
        EXPECT_FALSE(driver->shownPicker());
        time->resignFirstResponder();
    }
}

// Each editing of an options field has a picker of its own; the one
// before slides out and goes, so only the new one tells it has appeared.
TEST_F(PickerFieldTest, EachEditingOfAnOptionsFieldDismissesThePickerBefore) {
    auto field = place<HVOptionsInput>(PickerPlacement::InputView);
    field->setOptions(Value::array({"one", "two"}));
    ASSERT_TRUE(field->becomeFirstResponder());
    // The clock stands still until the 0.6 s step, so the first picker, released half a second
    // after its dismissal, still exists when the two pointers are compared. That step then covers
    // both its release and the new picker's did-show at 0.5 s.
    std::weak_ptr<ViewController> first = field->picker()->weak_from_this();
    ASSERT_TRUE(field->resignFirstResponder());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_NE(field->picker(), first.lock().get());
    advance(0.6);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(names(), std::vector<std::string>{Keyboard::kDidShow}) << "one did-show, from the picker shown";
    EXPECT_EQ(Keyboard::shared().inputView(), &field->picker()->view());
    field->resignFirstResponder();
}

TEST_F(PickerFieldTest, ABeginVetoLeavesTheFieldAsItWas) {
    // The veto comes before any picker is made or notification posted, so there is nothing to
    // undo.
    allowBegin = false;
    auto field = place<HVOptionsInput>(PickerPlacement::OwnPanel);
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->picker());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(window->firstResponder(), nullptr);
}

// A field going away takes its picker off and sends it out, unheard.
TEST_F(PickerFieldTest, AFieldThatGoesDismissesItsPickerWithoutBeingCalled) {
    auto field = place<HVOptionsInput>(PickerPlacement::OwnPanel);
    field->setOptions(Value::array({"one"}));
    ASSERT_TRUE(field->becomeFirstResponder());
    std::weak_ptr<ViewController> picker = field->picker()->weak_from_this();
    // The window, the fixture's list and the local pointer each hold the field; it is destroyed,
    // still in its editing, only when all three have let go. The log then stays at "begin", with
    // neither an "end" nor a "return" from the picker sliding out.
    field->removeFromSuperview();
    fields.clear();
    field.reset();
    observers.clear();
    advance(0.6);
    EXPECT_TRUE(picker.expired());
    EXPECT_EQ(calls, std::vector<std::string>{"begin"});
}

}  // namespace
}  // namespace hv
