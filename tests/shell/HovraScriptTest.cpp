#include <gtest/gtest.h>

#include "Classes/app/HovraScript.h"
#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/LongPressGestureRecognizer.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/WebView.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/UI/LifeCycleRecorder.h"
#include "tests/UI/TableTestSupport.h"
#include "tests/UI/UITestSupport.h"

namespace hv {
namespace {

using HovraScriptTest = UITest;

// A script drags a list by a row's text or from a point of the window, as a
// person would; a drag it cannot read or make says why, and the script goes on.
TEST_F(HovraScriptTest, DragsScrollAListFromARowOrAPointAndTheOnesThatCannotSayWhy) {
    auto list = std::make_shared<ScrollView>(Rect{0, 0, 400, 600});
    list->setContentSize({400, 4400});
    for (int i = 0; i < 100; ++i) {
        auto row = std::make_shared<Label>(Rect{0, i * 44.0, 400, 44});
        row->setText("Row " + std::to_string(i));
        list->addSubview(row);
    }
    window->addSubview(list);
    HovraScript script(*window,
                       {"drag \"Row 3\" 0 -200", "drag 200 300 0 -100", "drag \"Row 3\" 0", "drag \"No Such Row\" 0 10",
                        "drag 2000 10 0 10"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(list->contentOffset().y, 300);
    EXPECT_EQ(problems,
              "script line 3: drag takes \"label\" DX DY, or X Y DX DY\n"
              "script line 4: nothing shows \"No Such Row\"\n"
              "script line 5: cannot drag from 2000 10 0 10: outside the window\n");
}

// A script reads and drives a list as a person does: it holds a row down,
// swipes one, touches an index title and scrolls; what it cannot do says why.
TEST_F(HovraScriptTest, LongPressesSwipesIndexTouchesAndScrollsDriveATable) {
    auto rows = Rows::lettered(5, 10);
    auto table = std::make_shared<TableView>(window->bounds());
    table->setDataSource(rows);
    window->addSubview(table);
    int pressed = 0;
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->addTarget([&](GestureRecognizer& r) { pressed += r.state() == GestureState::Began; });
    table->addGestureRecognizer(press);
    window->layoutIfNeeded();
    HovraScript script(*window,
                       {"longpress \"A 1\"", "swipe left \"A 2\"", "tap \"Delete\"", "swipe up \"A 2\"", "index \"C\"",
                        "index \"Ä\"", "scroll 100", "scroll far"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    EXPECT_FALSE(finished);
    EXPECT_EQ(pressed, 0);
    advance(2);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(rows->heard, std::vector<std::string>{"delete 0.2"});
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).minY() + 100);
    EXPECT_EQ(problems,
              "script line 4: swipe takes left or right, then \"label\"\n"
              "script line 6: cannot touch \"Ä\": no index title \"Ä\"\n"
              "script line 8: scroll takes DY\n");
}

// A script moves a row of an editing table by its reorder control onto
// another row, whose place it takes, within a section and across one, up
// and down; a move it cannot read or make says why.
TEST_F(HovraScriptTest, MovesRowsByTheirReorderControlOntoAnotherRowsPlace) {
    auto rows = Rows::lettered(2, 4);
    rows->movable = true;
    auto table = std::make_shared<TableView>(window->bounds());
    table->setDataSource(rows);
    window->addSubview(table);
    table->setEditing(true, false);
    window->layoutIfNeeded();
    auto runScript = [&](std::vector<std::string> lines) {
        HovraScript script(*window, std::move(lines), stdout);
        bool finished = false;
        script.whenFinished([&] { finished = true; });
        testing::internal::CaptureStderr();
        script.run();
        // Each command waits for the row's move to settle.
        advance(5);
        EXPECT_TRUE(finished);
        return testing::internal::GetCapturedStderr();
    };
    std::string problems = runScript({"move \"A 0\" to \"A 2\"", "move \"B 3\" to \"B 0\"", "move \"A 1\" to \"B 1\"",
                                      "move \"B 2\" to \"A 2\"", "move \"A 3\" \"A 2\"",
                                      "move \"No Such Row\" to \"A 2\""});
    EXPECT_EQ(rows->heard, (std::vector<std::string>{"move 0.0 to 0.2", "move 1.3 to 1.0", "move 0.0 to 1.2",
                                                     "move 1.4 to 0.0"}));
    EXPECT_EQ(rows->sections, (std::vector<std::vector<std::string>>{{"B 2", "A 2", "A 0", "A 3"},
                                                                     {"B 3", "B 0", "A 1", "B 1"}}));
    EXPECT_EQ(problems,
              "script line 5: move takes \"label\" to \"label\"\n"
              "script line 6: nothing shows \"No Such Row\"\n");

    table->setEditing(false, false);
    EXPECT_EQ(runScript({"move \"A 0\" to \"A 3\""}),
              "script line 1: cannot move \"A 0\" to \"A 3\": the row shows no reorder control\n");
}

// A script slides a slider by a path of names, double-taps with a gap a
// finger leaves and presses media keys; what it cannot do says why.
TEST_F(HovraScriptTest, SlidesByNamePathsDoubleTapsAndPressesMediaKeys) {
    auto makeVolume = [](double y) {
        auto slider = std::make_shared<Slider>(Rect{20, y, 300, 40});
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->setAccessibilityLabel("Volume");
        return slider;
    };
    auto outer = makeVolume(20);
    window->addSubview(outer);
    auto players = std::make_shared<View>(Rect{0, 100, 400, 200});
    players->setAccessibilityLabel("Players");
    auto inner = makeVolume(20);
    players->addSubview(inner);
    window->addSubview(players);
    auto mute = std::make_shared<Button>(Rect{20, 400, 80, 40});
    mute->setAccessibilityLabel("Mute");
    std::vector<TimeInterval> taps;
    mute->addTarget(this, [&](Control&) { taps.push_back(Clock::shared().now()); }, TouchUpInside);
    window->addSubview(mute);
    std::vector<int> remote;
    Registration receiver =
        SharedApplication::shared().setRemoteControlReceiver([&](const RemoteControlEvent& e) { remote.push_back(e.subtype); });

    HovraScript script(*window,
                       {R"(slide "Players" > "Volume" 30)", R"(slide "Volume" 80)", R"(doubletap "Mute")",
                        "key XF86AudioNext", "key F5", R"(slide "Mute" 3)", R"(slide "Players" > "Nothing" 3)",
                        R"(slide "Volume")"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    advance(1);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_NEAR(inner->value(), 30, 1e-9);
    EXPECT_NEAR(outer->value(), 80, 1e-9);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_NEAR(taps[1] - taps[0], 0.1, 1e-6);
    EXPECT_EQ(remote, std::vector<int>{RemoteControlNextTrack});
    EXPECT_EQ(problems,
              "script line 5: no key \"F5\"\n"
              "script line 6: \"Mute\" is no slider\n"
              "script line 7: nothing shows \"Players\" > \"Nothing\"\n"
              "script line 8: slide takes \"label\" VALUE\n");
}

// A script pinches a view to a scale and holds a press as long as it says.
TEST_F(HovraScriptTest, PinchesAndHoldsPressesAsLongAsAsked) {
    auto panel = std::make_shared<View>(Rect{0, 0, 600, 600});
    panel->setAccessibilityLabel("Covers");
    window->addSubview(panel);
    auto pinch = std::make_shared<PinchGestureRecognizer>();
    double scale = 0;
    pinch->addTarget([&](GestureRecognizer&) { scale = pinch->scale(); });
    panel->addGestureRecognizer(pinch);
    auto press = std::make_shared<LongPressGestureRecognizer>();
    press->setMinimumPressDuration(1.2);
    std::vector<GestureState> states;
    press->addTarget([&](GestureRecognizer& recognizer) { states.push_back(recognizer.state()); });
    panel->addGestureRecognizer(press);

    HovraScript script(*window,
                       {R"(pinch "Covers" 2.5)", R"(longpress "Covers")", R"(longpress "Covers" 1.5)",
                        R"(pinch "Covers")", R"(longpress "Covers" soon)", R"(pinch "Nothing" 2)"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    advance(3);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(scale, 2.5);
    // Held 1 s the press never began; held 1.5 s it began and ended.
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
    EXPECT_EQ(problems,
              "script line 4: pinch takes \"label\" SCALE\n"
              "script line 5: longpress takes \"label\", then SECONDS if held other than 1 s\n"
              "script line 6: nothing shows \"Nothing\"\n");
}

// A script turns the screen and pages a paging view with a swipe.
TEST_F(HovraScriptTest, TurnsTheScreenAndSwipesAPagingViewOnAPage) {
    auto pages = std::make_shared<ScrollView>(Rect{0, 0, 500, 400});
    pages->setAccessibilityLabel("Pages");
    pages->setContentSize({1500, 400});
    pages->setPagingEnabled(true);
    window->addSubview(pages);
    HovraScript script(*window, {"rotate portrait", R"(swipe left "Pages")", "rotate sideways", "rotate landscape"},
                       stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    advance(2);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(pages->contentOffset().x, 500);
    EXPECT_EQ(Screen::mainScreen().orientation(), InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(problems, "script line 3: rotate takes portrait or landscape\n");
}

// Letters on one wheel.
struct LetterWheel : PickerViewDataSource {
    int numberOfRowsInComponent(PickerView&, int) override { return 26; }
    std::string titleForRow(PickerView&, int row, int) override { return std::string(1, char('A' + row)); }
};

// Runs the script and lets the time pass until it has ended; what it said
// went wrong.
std::string runToTheEnd(HovraScript& script, ManualClock& clock) {
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    for (int turn = 0; turn < 100 && !finished; ++turn) {
        clock.advance(0.05);
        RunLoop::main().drain();
    }
    EXPECT_TRUE(finished);
    return testing::internal::GetCapturedStderr();
}

// A script sets a row's switch by the row's label and turns the picker
// shown to a title; what it cannot do says why.
TEST_F(HovraScriptTest, SwitchesARowsSwitchAndPicksInThePickerShown) {
    auto rows = Rows::plain(3);
    rows->sections[0][1] = "Enable Playback";
    auto table = std::make_shared<TableView>(Rect{0, 0, 1024, 400});
    table->setDataSource(rows);
    window->addSubview(table);
    window->layoutIfNeeded();
    auto toggle = std::make_shared<Switch>();
    table->cellForRowAtIndexPath({0, 1})->setAccessoryView(toggle);
    int toggles = 0;
    toggle->addTarget(this, [&](Control&) { ++toggles; }, ValueChanged);
    auto letters = std::make_shared<LetterWheel>();
    auto picker = std::make_shared<PickerView>(Rect{0, 500, 1024, PickerView::kHeight});
    picker->setDataSource(letters);
    window->addSubview(picker);
    window->layoutIfNeeded();
    HovraScript script(*window,
                       {"switch \"Enable Playback\" on", "switch \"Enable Playback\" on", "switch \"Enable Playback\" maybe",
                        "switch \"Row 0\" off", "pick \"F\"", "pick \"Z9\""},
                       stdout);
    std::string problems = runToTheEnd(script, *clock);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    EXPECT_EQ(problems,
              "script line 3: switch takes \"label\" on|off\n"
              "script line 4: \"Row 0\" has no switch\n"
              "script line 6: cannot pick \"Z9\": no row shows \"Z9\"\n");
}

// What the audio session tells its delegate, written down.
class InterruptionRecorder : public AudioSessionDelegate {
public:
    void beginInterruption() override { heard.push_back("begin"); }
    void endInterruptionWithFlags(uint32_t flags) override {
        heard.push_back(flags & AudioSession::ShouldResume ? "end, resume" : "end");
    }
    std::vector<std::string> heard;
};

// Without a window the script drives the application's life cycle as the
// desktop would: each command makes the application object's calls, a
// remote-control event reaches the receiver, interruptions the audio
// session's delegate and the background time's end the held task; what
// a command cannot take says why.
TEST_F(HovraScriptTest, LifeCycleCommandsDriveTheApplicationTheAudioSessionAndTheBackgroundTime) {
    LifeCycleRecorder application;
    SharedApplication::shared().setDelegate(&application);
    SharedApplication::shared().launch();
    application.take();
    std::vector<int> remote;
    Registration receiver =
        SharedApplication::shared().setRemoteControlReceiver([&](const RemoteControlEvent& e) { remote.push_back(e.subtype); });
    InterruptionRecorder session;
    Registration sessionDelegate = AudioSession::setDelegate(&session);
    bool expired = false;
    BackgroundExecution::TaskIdentifier task = BackgroundExecution::beginTask([&] { expired = true; });

    HovraScript script(*window,
                       {"inactive", "active", "background", "foreground", "memory-warning", "remote play",
                        "remote pause", "remote toggle", "remote next", "remote previous", "remote stop",
                        "remote louder", "interrupt begin", "interrupt end resume", "interrupt end", "interrupt later",
                        "expire"},
                       stdout);
    testing::internal::CaptureStderr();
    script.run();
    advance(0.1);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_EQ(application.take(), (std::vector<std::string>{"resign", "active", "resign", "background", "foreground",
                                                            "active", "memory warning"}));
    EXPECT_EQ(remote, (std::vector<int>{RemoteControlPlay, RemoteControlPause, RemoteControlTogglePlayPause,
                                        RemoteControlNextTrack, RemoteControlPreviousTrack, RemoteControlStop}));
    EXPECT_EQ(session.heard, (std::vector<std::string>{"begin", "end, resume", "end"}));
    EXPECT_TRUE(expired);
    EXPECT_EQ(problems,
              "script line 12: remote takes play, pause, toggle, next, previous or stop\n"
              "script line 16: interrupt takes begin, end or end resume\n");
    BackgroundExecution::endTask(task);
    SharedApplication::shared().setDelegate(nullptr);
}

// A wait sees a view's text and a control's spoken value; `waitfor` also a
// logged line, `waitshown` a view alone, and `waitgone` the view gone.
TEST_F(HovraScriptTest, WaitsSeeTextsSpokenValuesAndForWaitforLoggedLines) {
    auto power = std::make_shared<Button>(Rect{0, 0, 40, 40});
    power->setAccessibilityLabel("Power");
    power->setAccessibilityValue("Turn Off Den");
    auto banner = std::make_shared<Label>(Rect{0, 100, 200, 40});
    banner->setText("Loading");
    window->addSubview(power);
    window->addSubview(banner);
    HovraScript script(*window,
                       {"waitfor \"Turn Off Den\"", "waitshown \"Turn Off Den\"", "waitfor \"Page loaded\"",
                        "waitshown \"Page loaded\"", "waitgone \"Loading\""},
                       stdout);
    HVLog("Page loaded");
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    advance(31);
    banner->removeFromSuperview();
    advance(0.1);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(problems, "script line 4: \"Page loaded\" did not show after 30 s\n");
}

// HOVRA_SCRIPT_WAIT sets how long a wait lasts at most: one waits past the
// 30 s for a text that shows later, another gives up only at its end.
TEST_F(HovraScriptTest, TheScriptWaitVariableSetsHowLongAWaitLasts) {
    ScopedEnvironment patient{{"HOVRA_SCRIPT_WAIT", "120"}};
    auto late = std::make_shared<Label>(Rect{0, 100, 200, 40});
    late->setText("Late");
    HovraScript script(*window, {"waitshown \"Late\"", "waitshown \"Never\""}, stdout);
    bool finished = false;
    script.whenFinished([&] { finished = true; });
    testing::internal::CaptureStderr();
    script.run();
    advance(100);
    window->addSubview(late);
    advance(119);
    EXPECT_FALSE(finished) << "the second wait gave up before its 120 s";
    advance(1.5);
    std::string problems = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished);
    EXPECT_EQ(problems, "script line 2: \"Never\" did not show after 120 s\n");
}

// A script selects text in the text views shown and chooses from the edit
// menu that shows above it; what is not there says why.
TEST_F(HovraScriptTest, SelectsTextAndChoosesAnEditMenuItem) {
    auto page = std::make_shared<TextView>(Rect{0, 200, 600, 300});
    page->setEditable(false);
    page->setSelectable(true);
    page->setText("Play the Sine Studies now");
    window->addSubview(page);
    Pasteboard::general().setString("before");
    HovraScript script(*window,
                       {"select \"Sine Studies\"", "tree", "menu \"Copy\"", "select \"Quartets\"", "menu \"Copy\""},
                       stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    script.run();
    std::string problems = testing::internal::GetCapturedStderr();
    std::string tree = testing::internal::GetCapturedStdout();
    EXPECT_NE(tree.find("selected=\"Sine Studies\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("EditMenuBar"), std::string::npos) << tree;
    EXPECT_EQ(Pasteboard::general().string(), "Sine Studies");
    EXPECT_EQ(problems,
              "script line 4: no text view or page shows \"Quartets\"\n"
              "script line 5: cannot choose \"Copy\": the edit menu shows no \"Copy\"\n");
    Pasteboard::general().setString("");
}

// In a page the script clicks a link by its text and selects text for the
// page's selection menu.
TEST_F(HovraScriptTest, ClicksALinkInAPageAndSelectsItsText) {
    FakeMusicServer server;
    ASSERT_TRUE(server.start());
    server.serveFile("/page.html", "text/html",
                     "<html><body><p>Sine Studies</p><a href=\"/sine.mp3\">Listen</a></body></html>");
    struct Clicks : WebViewDelegate {
        void shouldStartLoad(WebView&, const URLRequest& request, WebNavigationType type,
                             const std::shared_ptr<WebPolicyDecision>& decision) override {
            if (type == WebNavigationType::LinkClicked) clicked.push_back(request.url().path());
            decision->use();
        }
        void didFinishLoad(WebView&) override { loaded = true; }
        std::vector<std::string> clicked;
        bool loaded = false;
    };
    auto clicks = std::make_shared<Clicks>();
    auto page = std::make_shared<WebView>(Rect{0, 0, 600, 400});
    page->setDelegate(clicks);
    window->addSubview(page);
    page->loadRequest(URLRequest(*URL::create(server.baseURL() + "page.html")));
    ASSERT_TRUE(server.waitFor([&] { return clicks->loaded; }));

    HovraScript script(*window, {"select \"Sine Studies\"", "menu \"Copy\"", "web \"Listen\"", "web \"Stop\""},
                       stdout);
    testing::internal::CaptureStderr();
    script.run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "script line 4: cannot click \"Stop\" in the page: the page shows no link or button \"Stop\"\n");
    EXPECT_EQ(clicks->clicked, (std::vector<std::string>{"/sine.mp3"}));
    EXPECT_EQ(Pasteboard::general().string(), "Sine Studies");
    Pasteboard::general().setString("");
}

}  // namespace
}  // namespace hv
