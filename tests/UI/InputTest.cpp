#include <cmath>
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ScrollViewDelegate.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewDriver.h"
#include "UITestSupport.h"

namespace hv {
namespace {

// A window with one button in a panel, and a driver that lets time pass on
// the test's clock.
class InputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        buildPanel();
    }
    void buildPanel() {
        panel = std::make_shared<View>(Rect{100, 100, 400, 300});
        window->addSubview(panel);
        button = std::make_shared<Button>(Rect{20, 20, 120, 44});
        button->setTitle("Play", StateNormal);
        button->addTarget(this, [this](Control&) { ++taps; }, TouchUpInside);
        panel->addSubview(button);
        driver = std::make_unique<ViewDriver>(*window, [this](TimeInterval t) { advance(t); });
    }
    void TearDown() override {
        driver.reset();
        UITest::TearDown();
    }
    template <class Recognizer>
    std::shared_ptr<Recognizer> recognizerOn(View& view, int& count) {
        auto recognizer = std::make_shared<Recognizer>();
        recognizer->addTarget([&count](GestureRecognizer& r) {
            if (r.state() == GestureState::Began || r.state() == GestureState::Ended) ++count;
        });
        view.addGestureRecognizer(recognizer);
        return recognizer;
    }

    std::shared_ptr<View> panel;
    std::shared_ptr<Button> button;
    std::unique_ptr<ViewDriver> driver;
    int taps = 0;
};

TEST_F(InputTest, ATapFiresTheButtonOnceAndTheDriverFindsItByText) {
    View* found = driver->findByText("Play");
    ASSERT_EQ(found, button.get());
    EXPECT_TRUE(driver->tap(*found));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(InputTest, TapsThatAPersonCouldNotMakeFail) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* problem;
    };
    const Case cases[] = {
        {"hidden panel", [&] { panel->setHidden(true); }, "hidden"},
        {"disabled", [&] { button->setEnabled(false); }, "takes no touches (disabled or not interactive)"},
        {"covered", [&] { panel->addSubview(std::make_shared<View>(Rect{0, 0, 400, 300})); }, "covered by View"},
    };
    for (const Case& c : cases) {
        window = std::make_shared<Window>();
        buildPanel();
        c.spoil();
        EXPECT_FALSE(driver->tap(*button)) << c.what;
        EXPECT_EQ(driver->problem(), c.problem) << c.what;
        EXPECT_EQ(taps, 0) << c.what;
    }
}

TEST_F(InputTest, ATouchUpOutsideIsNoTap) {
    int outside = 0;
    button->addTarget(this, [&](Control&) { ++outside; }, TouchUpOutside);
    Point centre = button->convertPointTo({60, 22}, nullptr);
    window->touchDown(1, centre);
    EXPECT_TRUE(button->isHighlighted());
    window->touchMove(1, {centre.x + 300, centre.y});
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp(1, {centre.x + 300, centre.y});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(outside, 1);
}

TEST_F(InputTest, AViewRemovedWhileItsTouchIsOnItsWayGetsNothing) {
    auto behind = std::make_shared<Button>(Rect{20, 20, 120, 44});
    int behindTaps = 0;
    behind->addTarget(this, [&](Control&) { ++behindTaps; }, TouchUpInside | TouchDown);
    panel->insertSubview(behind, 0);
    button->addTarget(this, [&](Control& c) { c.removeFromSuperview(); }, TouchDown);
    std::weak_ptr<View> gone = button;
    button.reset();
    ASSERT_TRUE(driver->tap(*driver->findByText("Play")));
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(behindTaps, 0);
}

// A screen's method added again (a screen setting its controls up anew)
// fires once; a target that went fires nothing; removing a target takes all
// of its actions off.
TEST_F(InputTest, AControlKeepsOneActionPerTargetMethodAndDropsTargetsThatWent) {
    struct Target : View {
        int& count;
        explicit Target(int& count) : count(count) {}
        void play() { ++count; }
        void pause(Control&) { ++count; }
    };
    int targetTaps = 0;
    auto target = std::make_shared<Target>(targetTaps);
    button->addTarget(target.get(), &Target::play, TouchUpInside);
    button->addTarget(target.get(), &Target::play, TouchUpInside);
    button->addTarget(target.get(), &Target::pause, TouchDown);
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(targetTaps, 2);

    button->removeTarget(target.get());
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(targetTaps, 2);

    auto gone = std::make_shared<Target>(targetTaps);
    button->addTarget(gone.get(), &Target::play, TouchUpInside);
    button->addTarget(gone.get(), [&targetTaps](Control&) { ++targetTaps; }, TouchUpInside);
    gone.reset();
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(targetTaps, 2);
    EXPECT_EQ(taps, 3);
}

TEST_F(InputTest, RecognisersGetTouchesFirstAndCancelTheViewsTracking) {
    int tapped = 0;
    auto tap = recognizerOn<TapGestureRecognizer>(*panel, tapped);
    EXPECT_TRUE(driver->tap(*button));
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(taps, 0);

    tap->setShouldReceiveTouch([](GestureRecognizer&, const Touch&) { return false; });
    EXPECT_TRUE(driver->tap(*button));
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(InputTest, ALongPressBeginsAfterHalfASecondHeldStill) {
    int pressed = 0;
    recognizerOn<LongPressGestureRecognizer>(*panel, pressed);
    Point at = panel->convertPointTo({200, 200}, nullptr);
    window->touchDown(1, at);
    advance(0.45);
    EXPECT_EQ(pressed, 0);
    advance(0.1);
    EXPECT_EQ(pressed, 1);
    window->touchUp(1, at);
    EXPECT_EQ(pressed, 2);  // began, then ended

    window->touchDown(2, at);
    advance(0.3);
    window->touchUp(2, at);
    advance(1);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(driver->longPress(*panel));
    EXPECT_EQ(pressed, 4);
}

// A press may wander within its allowable movement; every change after it
// began reaches the actions; the driver holds as long as asked.
TEST_F(InputTest, ALongPressAllowsItsMovementAndReportsEveryState) {
    int pressed = 0;
    auto press = recognizerOn<LongPressGestureRecognizer>(*panel, pressed);
    press->setAllowableMovement(15);
    std::vector<GestureState> states;
    press->addTarget([&](GestureRecognizer& recognizer) { states.push_back(recognizer.state()); });
    Point at = panel->convertPointTo({200, 200}, nullptr);
    window->touchDown(1, at);
    window->touchMove(1, {at.x + 14, at.y});
    advance(0.6);
    window->touchMove(1, {at.x + 30, at.y});
    window->touchUp(1, {at.x + 30, at.y});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    window->touchDown(2, at);
    window->touchMove(2, {at.x + 16, at.y});
    advance(0.6);
    window->touchUp(2, {at.x + 16, at.y});
    EXPECT_EQ(states.size(), 3u);
    EXPECT_TRUE(driver->longPress(*panel, 0.4));
    EXPECT_EQ(states.size(), 3u);
    EXPECT_TRUE(driver->longPress(*panel, 2.0));
    EXPECT_EQ(states.size(), 5u);
}

// A desktop's right click begins the long press under it at once, where it
// clicked, and holds it as a press resting there until the next touch or
// right click ends it; it is never a tap, not even where no press takes it,
// and does nothing while a finger is down.
TEST_F(InputTest, ARightClickBeginsTheLongPressUnderItAtOnceAndIsNoTap) {
    using enum GestureState;
    auto press = std::make_shared<LongPressGestureRecognizer>();
    std::vector<GestureState> states;
    Point pressedAt;
    press->addTarget([&](GestureRecognizer& recognizer) {
        states.push_back(recognizer.state());
        pressedAt = recognizer.locationInView(panel.get());
    });
    panel->addGestureRecognizer(press);

    ASSERT_TRUE(driver->rightClick(*button));
    EXPECT_EQ(states, (std::vector<GestureState>{Began}));
    EXPECT_EQ(pressedAt, (Point{button->frame().midX(), button->frame().midY()}));
    advance(1.0);
    EXPECT_EQ(states.size(), 1u) << "held, as a press resting";
    ASSERT_TRUE(driver->rightClick(*button));
    EXPECT_EQ(states, (std::vector<GestureState>{Began, Ended, Began}));
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(states, (std::vector<GestureState>{Began, Ended, Began, Ended}));
    EXPECT_EQ(taps, 1) << "only the tap";

    press->setEnabled(false);
    ASSERT_TRUE(driver->rightClick(*button));
    press->setEnabled(true);
    Point at = panel->convertPointTo({button->frame().midX(), button->frame().midY()}, nullptr);
    window->touchDown(1, at);
    window->secondaryClick(at);
    window->touchUp(1, at);
    EXPECT_EQ(states.size(), 4u);
    EXPECT_EQ(taps, 2);
}

TEST_F(InputTest, TheDriverPinchesAViewToAScale) {
    int pinched = 0;
    auto pinch = recognizerOn<PinchGestureRecognizer>(*panel, pinched);
    double last = 0;
    pinch->addTarget([&](GestureRecognizer&) { last = pinch->scale(); });
    EXPECT_TRUE(driver->pinch(*panel, 2.5));
    EXPECT_DOUBLE_EQ(last, 2.5);
    EXPECT_TRUE(driver->pinch(*panel, 0.6));
    EXPECT_DOUBLE_EQ(last, 0.6);
    EXPECT_FALSE(driver->pinch(*panel, 0));
    EXPECT_FALSE(driver->pinch(*panel, std::nan("")));
}

TEST_F(InputTest, SwipesRecogniseOnlyTheirDirection) {
    int swiped = 0;
    auto swipe = recognizerOn<SwipeGestureRecognizer>(*panel, swiped);
    swipe->setDirection(SwipeLeft);
    EXPECT_TRUE(driver->swipe(*panel, SwipeRight));
    EXPECT_EQ(swiped, 0);
    EXPECT_TRUE(driver->swipe(*panel, SwipeLeft));
    EXPECT_EQ(swiped, 1);
}

TEST_F(InputTest, APinchReportsTheRatioOfTheFingersDistance) {
    int pinched = 0;
    auto pinch = recognizerOn<PinchGestureRecognizer>(*panel, pinched);
    double last = 0;
    pinch->addTarget([&](GestureRecognizer&) { last = pinch->scale(); });
    window->touchDown(1, {300, 300});
    window->touchDown(2, {340, 300});
    window->touchMove(2, {380, 300});
    EXPECT_EQ(pinch->state(), GestureState::Began);
    EXPECT_DOUBLE_EQ(last, 2.0);
    window->touchUp(1, {300, 300});
    window->touchUp(2, {380, 300});
    EXPECT_EQ(pinched, 2);
}

// Set as it begins, the scale goes on from there: later movements multiply it.
TEST_F(InputTest, APinchGoesOnFromTheScaleItIsGiven) {
    int pinched = 0;
    auto pinch = recognizerOn<PinchGestureRecognizer>(*panel, pinched);
    pinch->addTarget([&](GestureRecognizer& r) {
        if (r.state() == GestureState::Began) pinch->setScale(1.5);
    });
    window->touchDown(1, {300, 300});
    window->touchDown(2, {340, 300});
    window->touchMove(2, {360, 300});
    EXPECT_DOUBLE_EQ(pinch->scale(), 1.5);
    window->touchMove(2, {420, 300});
    EXPECT_DOUBLE_EQ(pinch->scale(), 3.0);
    window->touchUp(1, {300, 300});
    window->touchUp(2, {420, 300});
}

TEST_F(InputTest, SwitchesAndSegmentsChangeTheirValueWhenDriven) {
    auto toggle = std::make_shared<Switch>(Rect{200, 20, 0, 0});
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"One", "Two", "Three"},
                                                       Rect{20, 100, 300, 30});
    panel->addSubview(toggle);
    panel->addSubview(segments);
    int changes = 0;
    toggle->addTarget(this, [&](Control&) { ++changes; }, ValueChanged);
    segments->addTarget(this, [&](Control&) { ++changes; }, ValueChanged);
    EXPECT_TRUE(driver->toggleSwitch(*toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(driver->chooseSegment(*segments, 2));
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    segments->setEnabledForSegment(false, 0);
    EXPECT_TRUE(driver->chooseSegment(*segments, 0));
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(InputTest, ATappedTextFieldTakesTypingAndAnnouncesTheKeyboard) {
    auto field = std::make_shared<TextField>(Rect{20, 200, 300, 31});
    field->setPlaceholder("Password");
    field->setSecureTextEntry(true);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    panel->addSubview(field);
    std::vector<std::string> heard;
    Rect keyboardFrame;
    auto showing = NotificationCenter::defaultCenter().addObserver(
        this, Keyboard::kWillShow, nullptr, [&](const Notification& n) {
            heard.push_back(n.name);
            keyboardFrame = Keyboard::endFrame(n.userInfo);
        });
    auto hiding = NotificationCenter::defaultCenter().addObserver(
        this, Keyboard::kDidHide, nullptr, [&](const Notification& n) { heard.push_back(n.name); });
    // The desktop's keyboard is a hardware one: it takes no room on the
    // screen, coming or leaving.
    Rect leavingFrame;
    double duration = 0;
    auto leaving = NotificationCenter::defaultCenter().addObserver(
        this, Keyboard::kWillHide, nullptr, [&](const Notification& n) {
            leavingFrame = Keyboard::endFrame(n.userInfo);
            duration = n.userInfo[Keyboard::kAnimationDurationKey].doubleValue();
        });
    bool returned = false;
    TextFieldDelegate delegate;
    delegate.shouldReturn = [&](TextField&) { return returned = true; };
    field->setDelegate(delegate);

    EXPECT_FALSE(driver->typeText("x"));
    ASSERT_TRUE(driver->tap(*driver->findByText("Password")));
    EXPECT_EQ(window->firstResponder(), field.get());
    EXPECT_EQ(keyboardFrame, (Rect{0, 768, 1024, 0}));
    EXPECT_TRUE(driver->typeText("pé"));
    window->typeBackspace();
    EXPECT_TRUE(driver->typeText("w\n"));
    EXPECT_EQ(field->text(), "pw");
    EXPECT_EQ(field->displayedText(), "\u2022\u2022");
    EXPECT_TRUE(returned);
    ASSERT_TRUE(field->isClearButtonShown());
    Point clear = field->convertPointTo({field->clearButtonRect().midX(), field->clearButtonRect().midY()}, nullptr);
    window->touchDown(1, clear);
    window->touchUp(1, clear);
    EXPECT_EQ(field->text(), "");
    field->resignFirstResponder();
    EXPECT_EQ(heard, (std::vector<std::string>{Keyboard::kWillShow, Keyboard::kDidHide}));
    EXPECT_EQ(leavingFrame, (Rect{0, 768, 1024, 0}));
    EXPECT_EQ(duration, Keyboard::kAnimationDuration);
}

TEST_F(InputTest, TheWheelAndDragsScrollWithinTheContent) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 400, 300});
    scroll->setContentSize({400, 1000});
    panel->addSubview(scroll);
    window->scrollWheel({150, 150}, 0, 120);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 120}));
    window->scrollWheel({150, 150}, 0, 5000);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 700}));
    window->touchDown(1, {150, 150});
    window->touchMove(1, {150, 250});
    window->touchUp(1, {150, 250});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 600}));
    scroll->scrollRectToVisible({0, 100, 10, 10});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
}

// What a scroll view tells its delegate, a few words each.
struct ScrollLog : ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { heard.push_back("will drag"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerates) override {
        heard.push_back(decelerates ? "dragged, gliding on" : "dragged");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { heard.push_back("will decelerate"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { heard.push_back("decelerated"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { heard.push_back("animated"); }
    bool scrollViewShouldScrollToTop(ScrollView&) override { return topAllowed; }
    void scrollViewDidScrollToTop(ScrollView&) override { heard.push_back("at the top"); }

    std::vector<std::string> heard;
    int scrolls = 0;
    bool topAllowed = true;
};

// The panel is a list 10,000 points long with the button near its top.
class ScrollingTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        list = std::make_shared<ScrollView>(Rect{0, 0, 400, 300});
        list->setContentSize({400, 10000});
        list->setDelegate(log);
        panel->addSubview(list);
        list->addSubview(button);
    }
    double offset() const { return list->contentOffset().y; }

    std::shared_ptr<ScrollView> list;
    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

// The finger stays on the button as the content follows it: only the
// cancelled touch keeps the button from firing.
TEST_F(ScrollingTest, ADragFromAButtonScrollsTheListAndDoesNotFireTheButton) {
    int cancelled = 0;
    button->addTarget(this, [&](Control&) { ++cancelled; }, TouchCancel);
    ASSERT_TRUE(driver->drag(*button, {0, -30}));
    EXPECT_EQ(offset(), 30);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will drag", "dragged"}));
    EXPECT_GT(log->scrolls, 0);
    EXPECT_FALSE(list->isDragging() || list->isDecelerating());

    // Across a list that only scrolls down, the drag stays the button's.
    ASSERT_TRUE(driver->drag(*button, {200, 0}));
    EXPECT_EQ(offset(), 30);
    EXPECT_EQ(cancelled, 1);
    ASSERT_TRUE(driver->tap(*button));
    EXPECT_EQ(taps, 1);
}

// A finger that goes mostly up or down from a slider in a list scrolls
// the list, wherever on the slider it went down and however it wavered
// sideways before the list took it: the slider has told nothing and keeps
// its value. Across the list the thumb slides.
TEST_F(ScrollingTest, ADragUpFromASliderScrollsTheListAndLeavesTheSliderAlone) {
    auto slider = std::make_shared<Slider>(Rect{20, 100, 223, 30});
    slider->setRange(0, 200);  // a point a unit
    list->addSubview(slider);
    int told = 0;
    slider->addTarget(this, [&](Control&) { ++told; }, ValueChanged);
    struct Case {
        const char* name;
        double from;  // the value where the finger goes down
        Point distance;
        double offset;  // the list's, after
        double value;   // the slider's, after
    };
    const Case cases[] = {
        {"up from the thumb, wavering", 100, {20, -90}, 90, 100},
        {"up from the track", 40, {-20, -90}, 90, 100},
        {"across from the thumb", 100, {60, 8}, 0, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->setContentOffset({0, 0});
        slider->setValue(100);
        told = 0;
        Point start = slider->convertPointTo({slider->positionOfValue(c.from), 15}, nullptr);
        ASSERT_TRUE(driver->drag(start, c.distance));
        advance(3);
        EXPECT_EQ(offset(), c.offset);
        EXPECT_EQ(slider->value(), c.value);
        EXPECT_EQ(told > 0, c.value != 100);
    }
}

// 2,000 points a second glide 994 points and come to rest 2.65 s after the
// finger lifts.
TEST_F(ScrollingTest, AFlickGlidesSlowsDownAndStopsOnTheDrivenClock) {
    ASSERT_TRUE(driver->flick(*list, {0, -200}));
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will drag", "dragged, gliding on", "will decelerate"}));
    EXPECT_TRUE(list->isDecelerating());
    EXPECT_TRUE(Animator::shared().isBusy());
    std::vector<double> at{offset()};
    EXPECT_NEAR(at[0], 200, 1e-9);
    for (int half = 0; half < 5; ++half) {
        advance(0.5);
        at.push_back(offset());
    }
    for (size_t i = 2; i < at.size(); ++i) {
        EXPECT_GT(at[i], at[i - 1]);
        EXPECT_LT(at[i] - at[i - 1], at[i - 1] - at[i - 2]);
    }
    advance(0.1);
    EXPECT_TRUE(list->isDecelerating());
    advance(0.1);
    EXPECT_FALSE(list->isDecelerating());
    EXPECT_EQ(offset(), 200 + 994);
    EXPECT_EQ(log->heard.back(), "decelerated");
    EXPECT_FALSE(Animator::shared().isBusy());
    advance(1);
    EXPECT_EQ(offset(), 200 + 994);
}

TEST_F(ScrollingTest, ContentBouncesBackAtItsEdges) {
    // Pulled beyond the top it follows half as far, and springs back.
    ASSERT_TRUE(driver->drag(*list, {0, 100}));
    EXPECT_EQ(offset(), -50);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will drag", "dragged, gliding on", "will decelerate"}));
    advance(0.2);
    EXPECT_GT(offset(), -50);
    EXPECT_LT(offset(), 0);
    advance(0.2);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(log->heard.back(), "decelerated");

    // A glide that reaches the end overshoots it and comes back to it
    // within half a second; without bouncing it stops there.
    for (bool bounces : {true, false}) {
        list->setBounces(bounces);
        list->setContentOffset({0, 9100});
        ASSERT_TRUE(driver->flick(*list, {0, -200}));
        double farthest = 0;
        for (int frame = 0; frame < 15; ++frame) {
            advance(0.05);
            farthest = std::max(farthest, offset());
        }
        EXPECT_EQ(farthest > 9700, bounces) << farthest;
        EXPECT_EQ(offset(), 9700);
        EXPECT_FALSE(list->isDecelerating());
    }
}

TEST_F(ScrollingTest, AnimatedScrollsMoveTheListOverTheirTime) {
    list->setContentOffset({0, 500}, true);
    advance(0.15);
    EXPECT_GT(offset(), 0);
    EXPECT_LT(offset(), 500);
    advance(0.2);
    EXPECT_EQ(offset(), 500);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"animated"}));
}

// Home and the page keys act on the list under the pointer, whichever of
// the lists on screen that is (the pointer is where a touch, a click or a
// move left it). Home scrolls it to the top as a request does, which its
// delegate may refuse; a page key moves it by 0.9 of its height, animated,
// within its edges, a page asked while one moves going on from where that
// one rests.
TEST_F(ScrollingTest, HomeAndThePageKeysScrollTheListUnderThePointer) {
    auto other = std::make_shared<ScrollView>(Rect{600, 100, 100, 100});
    other->setContentSize({100, 1000});
    window->addSubview(other);
    list->setContentOffset({0, 500});
    other->setContentOffset({0, 500});
    auto rest = [&] { advance(0.35); };

    ASSERT_TRUE(driver->tap(*button));
    EXPECT_TRUE(window->scrollToTop(window->pointerLocation()));
    rest();
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(other->contentOffset().y, 500);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"at the top"}));
    window->pointerMoved({650, 150});
    EXPECT_TRUE(window->scrollToTop(window->pointerLocation()));
    rest();
    EXPECT_EQ(other->contentOffset().y, 0);
    EXPECT_FALSE(window->scrollToTop({50, 50}));
    list->setContentOffset({0, 500});
    log->topAllowed = false;
    EXPECT_FALSE(window->scrollToTop({300, 300}));
    rest();
    EXPECT_EQ(offset(), 500);

    const Point over{300, 300};
    list->setContentOffset({0, 0});
    EXPECT_TRUE(window->scrollPage(over, 1));
    advance(0.1);
    EXPECT_TRUE(window->scrollPage(over, 1));
    rest();
    EXPECT_EQ(offset(), 540);
    EXPECT_EQ(other->contentOffset().y, 0);
    EXPECT_TRUE(window->scrollPage(over, -1));
    rest();
    EXPECT_EQ(offset(), 270);
    EXPECT_TRUE(window->scrollPage(over, -1));
    rest();
    EXPECT_FALSE(window->scrollPage(over, -1));
    EXPECT_EQ(offset(), 0);
    list->setContentOffset({0, 9600});
    EXPECT_TRUE(window->scrollPage(over, 1));
    rest();
    EXPECT_EQ(offset(), 9700);
    EXPECT_FALSE(window->scrollPage(over, 1));
}

// Let go, a paging view glides to the page the throw points to, or back to
// the nearest one after a slow drag, and says when it comes to rest.
TEST_F(ScrollingTest, APagingViewComesToRestOnAPage) {
    list->setContentSize({2000, 300});
    list->setPagingEnabled(true);
    struct Step {
        std::function<bool()> move;
        double page;
    } steps[] = {
        {[&] { return driver->swipe(*list, SwipeLeft); }, 400},
        {[&] { return driver->swipe(*list, SwipeLeft); }, 800},
        {[&] { return driver->drag(*list, {-150, 0}); }, 800},
        {[&] { return driver->swipe(*list, SwipeRight); }, 400},
    };
    for (const Step& step : steps) {
        log->heard.clear();
        ASSERT_TRUE(step.move());
        advance(1);
        EXPECT_EQ(list->contentOffset().x, step.page);
        EXPECT_EQ(log->heard.back(), "decelerated");
    }
}

// An animated move starts from the offset shown now, halfway through another.
TEST_F(ScrollingTest, AnAnimatedMoveGoesOnFromWhereTheContentIsShown) {
    list->animateContentOffset({0, 1000}, 1.0, AnimationCurve::Linear);
    advance(0.5);
    double halfway = offset();
    EXPECT_NEAR(halfway, 500, 20);
    list->animateContentOffset({0, 0}, 1.0, AnimationCurve::Linear);
    advance(0.25);
    EXPECT_NEAR(offset(), halfway * 0.75, 20);
    advance(1);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(log->heard.back(), "animated");
}

TEST_F(ScrollingTest, ATouchOnGlidingContentStopsItAndTapsNothing) {
    auto row = std::make_shared<Button>(Rect{0, 0, 400, 10000});
    int rowTaps = 0;
    row->addTarget(this, [&](Control&) { ++rowTaps; }, TouchUpInside);
    list->insertSubview(row, 0);
    ASSERT_TRUE(driver->flick(*list, {0, -200}));
    advance(0.5);
    double stopped = offset();
    Point middle = list->convertPointTo({200, stopped + 150}, nullptr);
    window->touchDown(1, middle);
    window->touchUp(1, middle);
    EXPECT_FALSE(list->isDecelerating());
    advance(1);
    EXPECT_EQ(offset(), stopped);
    EXPECT_EQ(rowTaps, 0);
    ASSERT_TRUE(driver->tap(*list));
    EXPECT_EQ(rowTaps, 1);
}

// A glide reports to nobody once its delegate is gone, and ends with its view.
TEST_F(ScrollingTest, AGlideOutlivesNeitherItsDelegateNorItsView) {
    ASSERT_TRUE(driver->flick(*list, {0, -200}));
    log.reset();
    advance(0.5);
    EXPECT_TRUE(list->isDecelerating());
    std::weak_ptr<View> gone = list;
    list->removeFromSuperview();
    list.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(Animator::shared().isBusy());
    advance(3);
}

// The sensor's stand-in: heard only while monitoring is on; switching it off
// ends a close state.
TEST(ProximityTest, ChangesArePostedOnlyWhileMonitoring) {
    Device& device = Device::currentDevice();
    std::vector<bool> heard;
    Registration observer = NotificationCenter::defaultCenter().addObserver(
        &heard, Device::kProximityStateDidChange, &device,
        [&](const Notification&) { heard.push_back(device.proximityState()); });
    device.sensorReports(true);
    EXPECT_FALSE(device.proximityState());
    device.setProximityMonitoringEnabled(true);
    device.sensorReports(true);
    device.sensorReports(true);
    device.setProximityMonitoringEnabled(false);
    device.sensorReports(true);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace hv
