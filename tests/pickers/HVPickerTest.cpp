/*
 * Runs the options and time pickers in a test window on a clock the tests move by hand, checking
 * the wheel's contents, the timed slide in and out, the calls to the owner and the layout after a
 * turn of the screen. Each factory hands back a weak pointer that the test locks; showIn puts the
 * panel in the window, and the driver then turns the wheel or taps Done. The test's own pointer
 * does not decide how long a picker lives: dismissMe does, with the release following half a
 * second later on that clock.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Classes/pickers/HVOptionsInput.h"
#include "Classes/pickers/HVOptionsPicker.h"
#include "Classes/pickers/HVTimePicker.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/DatePicker.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/Screen.h"
#include "PickerTestSupport.h"

namespace hv {
namespace {

using HVPickerTest = DrivenUITest;

// Rows come in the wheel's own order, so a caller that filled the picker from a dictionary has to
// sort before comparing.
std::vector<std::string> titlesOf(PickerView& wheel) {
    std::vector<std::string> titles;
    for (int row = 0; row < wheel.numberOfRowsInComponent(0); ++row) titles.push_back(wheel.titleForRow(row, 0));
    return titles;
}

// The dictionary's keys, in no sorted order, stay with their titles.
TEST_F(HVPickerTest, ADictionaryPickerShowsTheTitlesAndAnswersTheKeyOfTheOneChosen) {
    auto picker = HVOptionsPicker::initWithDictionary(Value::dictionary({{"b", "Berry"}, {"a", "Apple"}})).lock();
    ASSERT_TRUE(picker);
    picker->showIn(*window);
    window->layoutIfNeeded();
    std::vector<std::string> titles = titlesOf(picker->picker());
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Apple", "Berry"}));
    EXPECT_DOUBLE_EQ(picker->picker().widthForComponent(0), HVOptionsPicker::kComponentWidth);

    // The slide takes 0.3 s and the shown call comes at 0.5 s, so the panel is at rest before the
    // driver turns its wheel.
    advance(0.5);
    ASSERT_TRUE(driver->pick(picker->picker(), "Berry"));
    EXPECT_EQ(picker->value(), "b");
    ASSERT_TRUE(driver->pick(picker->picker(), "Apple"));
    EXPECT_EQ(picker->value(), "a");

    // The two directions differ for a dictionary: setValue looks for a title, while value()
    // answers the key. "Berry" therefore reads back as "b", and "a", which is only a key, leaves
    // the wheel on Berry.
    picker->setValue("Berry");
    EXPECT_EQ(picker->value(), "b");
    picker->setValue("a");
    EXPECT_EQ(picker->value(), "b") << "a key is no title: nothing changes";
    picker->dismissMe();
}

TEST_F(HVPickerTest, AnArrayPickerAnswersAndTakesItsElementsAndAnEmptyOneAnswersNone) {
    // For an array the element is both title and value, and it is kept exactly, leading space
    // included. An element that is not in the list leaves the row alone, so row 2 ("off") survives
    // the attempt to set "256 kbps".
    auto picker = HVOptionsPicker::initWithArray({" 64 kbps", "128 kbps", "off"}).lock();
    EXPECT_EQ(titlesOf(picker->picker()), (std::vector<std::string>{" 64 kbps", "128 kbps", "off"}));
    EXPECT_FALSE(picker->isDictionary());
    picker->setValue("off");
    EXPECT_EQ(picker->row(), 2);
    EXPECT_EQ(picker->value(), "off");
    picker->setValue("256 kbps");
    EXPECT_EQ(picker->row(), 2);

    // With no rows there is nothing to choose: the row is -1 and the value is nullopt, not an
    // empty string.
    auto empty = HVOptionsPicker::initWithArray({}).lock();
    EXPECT_EQ(empty->row(), -1);
    EXPECT_EQ(empty->value(), std::nullopt);
    picker->dismissMe();
    empty->dismissMe();
}

// Slide in over 0.3 s, shown at 0.5 s; Done asks the owner as often as it
// is tapped; out below the window, released 0.5 s after dismissMe.
TEST_F(HVPickerTest, ThePanelSlidesInShowsAtHalfASecondAndGoesHalfASecondAfterItsDismissal) {
    auto owner = std::make_shared<NotedPickerDelegate>();
    std::weak_ptr<HVOptionsPicker> made = HVOptionsPicker::initWithArray({"one", "two"});
    auto picker = made.lock();
    picker->setDelegate(owner);
    View& panel = picker->view();
    picker->showIn(*window);
    // The frame takes its final place at once, while presentationFrame follows the animation,
    // starting at the window's lower edge, y = 768. Progress has to be read from the latter.
    double height = panel.frame().height();
    EXPECT_EQ(panel.frame(), (Rect{0, 768 - height, 1024, height}));
    EXPECT_DOUBLE_EQ(panel.presentationFrame().minY(), 768);
    // The steps add up to 0.15, 0.3 and 0.5 s: still on the way, arrived but with the owner not
    // yet told, then "show".
    advance(0.15);
    EXPECT_GT(panel.presentationFrame().minY(), 768 - height);
    advance(0.15);
    EXPECT_DOUBLE_EQ(panel.presentationFrame().minY(), 768 - height);
    EXPECT_TRUE(owner->heard.empty());
    advance(0.2);
    EXPECT_EQ(owner->heard, std::vector<std::string>{"show"});

    ASSERT_TRUE(driver->tap(*doneButton(panel)));
    ASSERT_TRUE(driver->tap(*doneButton(panel)));
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"show", "return", "return"}));

    // Only the weak pointer is left after the reset, so it shows when the picker really goes:
    // alive at 0.45 s, gone at 0.55 s. The panel reference must not be used after that second
    // step, which is why the last check asks the window for its subviews.
    picker->dismissMe();
    picker.reset();
    EXPECT_EQ(owner->heard.back(), "hide");
    EXPECT_DOUBLE_EQ(panel.frame().minY(), 768 + HVPicker::kHiddenGap);
    advance(0.45);
    EXPECT_FALSE(made.expired());
    EXPECT_TRUE(panel.superview());
    advance(0.1);
    EXPECT_TRUE(made.expired());
    EXPECT_EQ(window->subviews().size(), 0u) << "the panel went with its picker";
}

// Only a field that shows the picker as its input view is not told: the
// keyboard's own notifications tell it.
TEST_F(HVPickerTest, WillHideGoesToAnOwnerButNotToAFieldTakingInputViews) {
    auto field = std::make_shared<HVOptionsInput>(Rect{10, 10, 200, 31});
    int notes = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver(this, Keyboard::kWillHide, field.get(),
                                                                    [&](const Notification&) { ++notes; });
    auto toField = HVOptionsPicker::initWithArray({"x"}).lock();
    toField->setDelegate(field->asPickerDelegate());
    toField->dismissMe();
    EXPECT_EQ(notes, 0);

    auto owner = std::make_shared<NotedPickerDelegate>();
    auto toOwner = HVOptionsPicker::initWithArray({"x"}).lock();
    toOwner->setDelegate(owner);
    toOwner->dismissMe();
    // The second call is ignored, so the owner hears a single "hide".
    toOwner->dismissMe();
    EXPECT_EQ(owner->heard, std::vector<std::string>{"hide"}) << "dismissed once";
}

// The picker holds its owner weakly: a screen gone meanwhile is not called.
TEST_F(HVPickerTest, AnOwnerThatHasGoneIsNotCalledOnDoneOrShow) {
    auto owner = std::make_shared<NotedPickerDelegate>();
    auto picker = HVTimePicker::initWithDate(0, 0).lock();
    picker->setDelegate(owner);
    picker->showIn(*window);
    // The owner goes after showIn but before the 0.5 s call, so the shown call, Done and the
    // dismissal all meet an expired delegate.
    owner.reset();
    advance(0.6);
    ASSERT_TRUE(driver->tap(*doneButton(picker->view())));
    picker->dismissMe();
    EXPECT_TRUE(picker->delegate().expired());
}

TEST_F(HVPickerTest, AnOptionsPickerStaysAtTheBottomOfTheWindowAtFullWidthAsTheScreenTurns) {
    auto picker = HVOptionsPicker::initWithArray({"one"}).lock();
    picker->showIn(*window);
    double height = picker->view().frame().height();
    Screen::mainScreen().rotate(InterfaceOrientation::Portrait);
    // Width and height swap from 1024 by 768 to 768 by 1024; the panel keeps its height and takes
    // the new width, its top at 1024 minus that height.
    EXPECT_EQ(picker->view().frame(), (Rect{0, 1024 - height, 768, height}));
    Screen::mainScreen().rotate(InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(picker->view().frame(), (Rect{0, 768 - height, 1024, height}));
    picker->dismissMe();
}

TEST_F(HVPickerTest, ATimePickerShowsTheDateInTheDevicesZoneAndTakesANewOne) {
    // The wheel shows only a time of day, but date() gives back the full value. This one leaves 10
    // when divided by 60, so the equality also shows that it is not rounded to a whole minute.
    auto picker = HVTimePicker::initWithDate(1797186730, 7).lock();
    EXPECT_EQ(picker->date(), 1797186730);
    EXPECT_EQ(picker->picker().timeZone(), DateFormatter::currentTimeZoneIdentifier());
    EXPECT_EQ(picker->picker().datePickerMode(), DatePicker::Mode::Time);
    picker->setDate(1797186730 + 3600);
    EXPECT_EQ(picker->date(), 1797186730 + 3600);
    picker->dismissMe();
}

}  // namespace
}  // namespace hv
