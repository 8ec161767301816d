#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/MediaKeys.h"
#include "Platform/UI/RemoteControlEvent.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/Window.h"
#include "PanelTestSupport.h"
#include "tests/support/FakeLocalPlayer.h"

namespace hv {
namespace {

// The application delegate's side of the remote-control events.
class RecordingAppDelegate : public AppDelegate {
public:
    void rcWakeMe() override { calls.push_back("wake"); }
    void rcSleepMe() override { calls.push_back("sleep"); }
    std::vector<std::string> calls;
};

class NowPlayingCommandsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (HasFatalFailure()) return;
        volumeControl->setRange(0, 100);
        progressSlider->setRange(0, 300);
        AppDelegate::setAppDelegate(appDelegate);
        kitchen = player(1, "Kitchen");
        makeCurrent(kitchen);
        forgetSent();
    }
    void TearDown() override {
        AppDelegate::setAppDelegate(nullptr);
        PanelTest::TearDown();
    }
    void useOwnControls() {
        NotificationCenter::defaultCenter().post(
            "HovraBoolSettingChanged", nullptr,
            Value::dictionary({{"HovraSettingName", "noSyncControl"}, {"HovraSettingValue", 1}}));
    }
    // A press of the device's volume keys (or anything setting the device
    // volume), told on the next turn as the platform does.
    void systemVolume(float volume, const std::string& reason = SystemVolume::kExplicitChange) {
        SystemVolume::setVolume(volume, reason);
        RunLoop::main().drain();
    }
    std::vector<std::string> sentNow(const HVPlayer* to, const std::string& prefix = "") {
        EXPECT_TRUE(quiet());
        std::vector<std::string> words = sent(to, prefix);
        fake.clearRecords();
        return words;
    }
    std::shared_ptr<RecordingAppDelegate> appDelegate = std::make_shared<RecordingAppDelegate>();
    HVPlayer* kitchen = nullptr;
};

// ---- receivers ----

// Play/pause goes to the group's master unless the whole group is off:
// then to the current player.
TEST_F(NowPlayingCommandsTest, PlayPauseGoesToTheMasterUnlessTheGroupIsOff) {
    HVPlayer* master = player(2, "Master");
    HVSyncedPlaylist* group = groupOf({master, kitchen});
    panel->update_all();
    struct Case {
        int groupPower;
        const char* shown;
        HVPlayer* receiver;
        const char* words;
    };
    const Case cases[] = {{SwitchOn, "play", master, "play"},
                          {SwitchMixed, "pause", master, "pause 1"},
                          {SwitchOff, "play", kitchen, "play"}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.words + std::string(" at power ") + std::to_string(one.groupPower));
        group->setPower(one.groupPower);
        modeButton->setMode(Value(one.shown));
        panel->doPlayPause(*modeButton);
        EXPECT_EQ(sentNow(one.receiver), std::vector<std::string>{one.words});
        EXPECT_TRUE(sent(one.receiver == master ? kitchen : master).empty());
    }
}

TEST_F(NowPlayingCommandsTest, SkipAndSeek) {
    playlistPage->take();
    panel->doSkip(*skipNext);
    panel->doSkip(*skipPrev);
    Button other;
    other.setTag(3);
    panel->doSkip(other);
    EXPECT_EQ(sentNow(kitchen), (std::vector<std::string>{"button jump_fwd", "button jump_rew"}));
    EXPECT_EQ(playlistPage->take(), std::vector<std::string>(3, "scrollHome:"));

    kitchen->setDuration(300);
    kitchen->setTime(12);
    progressSlider->setValue(42.6);
    panel->gotoTime(*progressSlider);
    EXPECT_EQ(kitchen->time(), 42);
    EXPECT_EQ(elapsed->text(), "0:42");
    panel->gotoTime(*progressSlider);
    EXPECT_EQ(sentNow(kitchen), std::vector<std::string>{"time 43"});
}

// The shown mode decides the next one: repeat off, whole playlist, one
// song; shuffle off, by song, by album. A server's own button sends its
// own command unchanged.
TEST_F(NowPlayingCommandsTest, RepeatAndShuffleSendTheNextMode) {
    struct Case {
        NPUIMultiStateButton* button;
        const char* shown;
        const char* words;
    };
    const Case cases[] = {{repeatButton.get(), "none", "playlist repeat 2"},
                          {repeatButton.get(), "playlist", "playlist repeat 1"},
                          {repeatButton.get(), "song", "playlist repeat 0"},
                          {shuffleButton.get(), "none", "playlist shuffle 1"},
                          {shuffleButton.get(), "songs", "playlist shuffle 2"},
                          {shuffleButton.get(), "albums", "playlist shuffle 0"}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.words);
        one.button->setMode(Value(one.shown));
        (one.button == repeatButton.get() ? panel->doRepeat(*one.button) : panel->doShuffle(*one.button));
        EXPECT_EQ(sentNow(kitchen), std::vector<std::string>{one.words});
    }
    kitchen->setUseCustomRepeat(Value::dictionary(
        {{"icon", "html/images/btn_thumbs_up.png"}, {"command", Value::array({"pandora", "rate", "up", 7})}}));
    ASSERT_EQ(repeatButton->mode().stringValue(), "custom");
    panel->doRepeat(*repeatButton);
    EXPECT_EQ(sentNow(kitchen), std::vector<std::string>{"pandora rate up 7"});
}

// ---- volume ----

// While the slider is dragged no two volume commands go out less than
// 0.2 s apart, and the final position always goes out.
TEST_F(NowPlayingCommandsTest, VolumeFromTheSliderIsThrottledWithTheLastPositionSent) {
    useOwnControls();
    auto slide = [&](double value) {
        volumeControl->setValue(value);
        panel->doVolume(*volumeControl);
    };
    slide(10);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{"mixer volume 10 hovra:1"});
    for (double value : {20, 30, 40}) {
        advance(0.05, 0.05);
        slide(value);
    }
    EXPECT_TRUE(sentNow(kitchen, "mixer").empty());
    advance(0.05, 0.05);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{"mixer volume 40 hovra:1"});
    advance(0.1, 0.05);
    slide(40.3);
    advance(0.5, 0.05);
    EXPECT_TRUE(sentNow(kitchen, "mixer").empty());
    slide(55);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{"mixer volume 55 hovra:1"});

    // A status of an earlier volume puts the slider back while the send
    // waits: the finger's volume still goes out.
    advance(0.1, 0.05);
    slide(70);
    kitchen->setVolume(60);
    EXPECT_EQ(volumeControl->value(), 60);
    advance(0.1, 0.05);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{"mixer volume 70 hovra:1"});
}

// A held step button moves the volume by 5 at once and every 0.2 s until
// it is released.
TEST_F(NowPlayingCommandsTest, AHeldStepButtonRepeatsEveryFifthOfASecond) {
    useOwnControls();
    auto up = std::make_shared<Button>();
    up->setHighlighted(true);
    panel->doVolumeUp(*up);
    advance(0.45, 0.05);
    up->setHighlighted(false);
    advance(0.6, 0.05);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>(3, "mixer volume +5 hovra:1"));
}

// Muting is asked only of a server that can mute; unmuting always.
struct MuteCase {
    int state;
    const char* words;
    int skin;
};

// A server of 7.4 or later can mute and make context menus.
class CurrentServerCommandsTest : public NowPlayingCommandsTest {
protected:
    void SetUp() override {
        NowPlayingCommandsTest::SetUp();
        if (server) server->setCanContextMenu(true);
    }
};

TEST_F(CurrentServerCommandsTest, MuteTogglesTowardAServerThatCanMute) {
    useOwnControls();
    ASSERT_NE(server->canMute(), 0);
    for (const MuteCase& one : std::vector<MuteCase>{{SwitchOff, "mixer muting 1", SwitchOn},
                                                     {SwitchMixed, "mixer muting 1", SwitchOn},
                                                     {SwitchOn, "mixer muting 0", SwitchOff}}) {
        SCOPED_TRACE(one.words);
        kitchen->setMute(one.state);
        panel->doMute(*volumeControl);
        EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{one.words});
        EXPECT_EQ(volumeControl->muteState(), one.skin);
    }
}

// A server whose version is unknown, or before 7.4, cannot mute.
TEST_F(NowPlayingCommandsTest, OnlyUnmuteTowardAServerThatCannotMute) {
    useOwnControls();
    ASSERT_EQ(server->canMute(), 0);
    for (int state : {SwitchOff, SwitchOn}) {
        kitchen->setMute(state);
        panel->doMute(*volumeControl);
        EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{"mixer muting 0"}) << state;
        EXPECT_EQ(volumeControl->muteState(), SwitchOff);
    }
}

// ---- power ----

TEST_F(NowPlayingCommandsTest, PowerOffForAllAsksFirstAndNeverWhenAllAreOff) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    window->addSubview(powerButton);
    HVPlayer* other = player(2, "Other");
    auto sheetShown = [&]() -> ActionSheet* {
        for (const auto& view : window->subviews())
            if (auto* sheet = dynamic_cast<ActionSheet*>(view.get())) return sheet;
        return nullptr;
    };
    for (HVPlayer* each : {kitchen, other}) each->setPower(SwitchOff);
    panel->doPowerOffAll(*powerButton);
    EXPECT_EQ(sheetShown(), nullptr);

    other->setPower(SwitchOn);
    panel->doPowerOffAll(*powerButton);
    ActionSheet* sheet = sheetShown();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Turn Off All");
    EXPECT_EQ(sheet->buttonTitles()[size_t(sheet->destructiveButtonIndex())], "Off");
    EXPECT_EQ(sheet->buttonTitles()[size_t(sheet->cancelButtonIndex())], "CANCEL");
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    EXPECT_TRUE(sentNow(other, "power").empty());

    panel->doPowerOffAll(*powerButton);
    sheetShown()->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(sentNow(other, "power"), std::vector<std::string>{"power 0"});
    EXPECT_TRUE(sent(kitchen, "power").empty() || sent(kitchen, "power") == std::vector<std::string>{"power 0"});
    window.reset();
}

TEST_F(NowPlayingCommandsTest, PowerSwitchesWhatTheButtonDoesNotShow) {
    useOwnControls();
    powerButton->setMode(Value("off"));
    panel->doPower(*powerButton);
    EXPECT_EQ(powerButton->accessibilityValue(), "Turn Off Kitchen");
    powerButton->setMode(Value("on"));
    panel->doPower(*powerButton);
    EXPECT_EQ(powerButton->accessibilityValue(), "Turn On Kitchen");
    EXPECT_EQ(sentNow(kitchen, "power"), (std::vector<std::string>{"power 1", "power 0"}));
}

// ---- context menus ----

TEST_F(CurrentServerCommandsTest, TheServerSideContextMenuCommand) {
    kitchen->setPlaylist_tracks(3);
    kitchen->setPlaylist_cur_index(1);
    Value track = Value::dictionary({{"id", 5}, {"url", "file:///a.flac"}});
    NowPlayingViewController::ContextMenuRequest current = panel->contextMenuRequest(track, 1);
    EXPECT_EQ(current.command["cmd"].objectAtIndex(0).stringValue(), "contextmenu");
    EXPECT_EQ(current.command["params"]["playlist_index"].intValue(), 1);
    EXPECT_EQ(current.command["params"]["menu"].stringValue(), "track");
    EXPECT_EQ(current.command["params"]["currentTrack"].intValue(), 1);
    EXPECT_EQ(current.context["currentTrack"].intValue(), 1);
    NowPlayingViewController::ContextMenuRequest other = panel->contextMenuRequest(track, 2);
    EXPECT_FALSE(other.command["params"]["currentTrack"]);
    EXPECT_EQ(other.context["context"].stringValue(), "playlist");
}

// Without server-side context menus the track's "url", else its "id",
// names it; with neither there is no menu. Without the maker installed no
// menu opens either.
TEST_F(NowPlayingCommandsTest, TheTrackInfoContextMenuCommand) {
    Value track = Value::dictionary({{"id", 5}, {"url", "file:///a.flac"}});
    struct Case {
        Value track;
        const char* key;
        const char* value;
    };
    const Case cases[] = {{track, "url", "file:///a.flac"},
                          {Value::dictionary({{"id", 5}}), "track_id", "5"},
                          {Value::dictionary({{"title", "x"}}), nullptr, nullptr}};
    for (const Case& one : cases) {
        NowPlayingViewController::ContextMenuRequest request = panel->contextMenuRequest(one.track, 0);
        if (!one.key) {
            EXPECT_FALSE(request.command);
            continue;
        }
        EXPECT_EQ(request.command["cmd"].objectAtIndex(1).stringValue(), "items");
        EXPECT_EQ(request.command["params"][one.key].stringValue(), one.value) << one.key;
        EXPECT_FALSE(request.context);
    }

    EXPECT_EQ(panel->createContextMenu4Track(track, 0), nullptr);
    std::string madeWith;
    Registration maker = NowPlayingViewController::setContextMenuMaker(
        [&](const std::string& title, const Value&, const Value&, const Value&) {
            madeWith = title;
            return std::make_shared<ViewController>();
        });
    EXPECT_NE(panel->createContextMenu4Track(track, 0), nullptr);
    EXPECT_EQ(madeWith, "Song Info");
    EXPECT_EQ(panel->createContextMenu4Track(Value::dictionary(), 0), nullptr);
}

// ---- hardware input ----

// Remote-control events: each subtype's command to the current player and
// what the application is told; others are ignored.
TEST_F(NowPlayingCommandsTest, RemoteControlSubtypes) {
    struct Case {
        int subtype;
        const char* mode;
        const char* words;
        const char* told;
    };
    const Case cases[] = {{100, "stop", "play", "wake"},      {101, "play", "pause 1", "sleep"},
                          {102, "play", "pause 1", "sleep"},  {103, "play", "pause 1", "sleep"},
                          {103, "pause", "play", "wake"},     {104, "play", "button jump_fwd", "wake"},
                          {105, "play", "button jump_rew", "wake"}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.subtype);
        kitchen->setMode(one.mode);
        SharedApplication::shared().sendRemoteControl(one.subtype);
        EXPECT_EQ(sentNow(kitchen), std::vector<std::string>{one.words});
        EXPECT_EQ(appDelegate->calls, std::vector<std::string>{one.told});
        appDelegate->calls.clear();
    }
    SharedApplication::shared().sendRemoteControl(106);
    panel->remoteControlReceivedWithEvent({EventType::Touches, 100});
    EXPECT_TRUE(sentNow(kitchen).empty());
    EXPECT_TRUE(appDelegate->calls.empty());
    MediaKeys::press("XF86AudioNext");
    EXPECT_EQ(sentNow(kitchen), std::vector<std::string>{"button jump_fwd"});
}

// While the device's own player plays, remote events and volume keys go
// to it: a toggle asks the local player whether it plays, and the keys
// set its volume to the device volume × 100.
TEST_F(NowPlayingCommandsTest, TheOwnPlayerTakesEventsAndKeysWhileItPlays) {
    FakeLocalPlayer local;
    local.playing = true;
    Registration installed = HVPlayer::setLocalPlayer(&local);
    ASSERT_EQ(HVPlayer::initLocalAudioWithIPString("127.0.0.1", false), &local);
    DeviceIdentity::setMAC(idOf(9));
    HVPlayer* own = player(9, "This Device");
    ASSERT_TRUE(own->isMyself());
    own->setMode("stop");
    SharedApplication::shared().sendRemoteControl(103);
    EXPECT_EQ(sentNow(own, "pause"), std::vector<std::string>{"pause 1"});
    EXPECT_TRUE(sent(kitchen).empty());

    systemVolume(0.3f);
    EXPECT_EQ(sentNow(own, "mixer"), std::vector<std::string>{"mixer volume 30 hovra:1"});
    local.isConnected = false;
    systemVolume(0.6f);
    EXPECT_TRUE(sentNow(own, "mixer").empty());
}

// The keys move any other player by steps of 5: the first notification of
// a run only calibrates, a key pinned at either end of the device's range
// still steps, an audio-category switch and the model's own change (the
// block) are no keys, and a block that no change used up does not swallow
// the next key.
TEST_F(NowPlayingCommandsTest, VolumeKeysStepRemotePlayers) {
    useOwnControls();
    kitchen->setVolume(50);
    struct Step {
        const char* what;
        float systemVolume;
        const char* words;  // nullptr: nothing sent
        float shown;
    };
    const Step steps[] = {{"calibration", 0.5f, nullptr, 50},
                          {"up", 0.5625f, "mixer volume +5 hovra:1", 55},
                          {"down", 0.5f, "mixer volume -5 hovra:1", 50},
                          {"to the top", 1.0f, "mixer volume +5 hovra:1", 55},
                          {"pinned at the top", 1.0f, "mixer volume +5 hovra:1", 60},
                          {"to the bottom", 0.0f, "mixer volume -5 hovra:1", 55},
                          {"pinned at the bottom", 0.0f, "mixer volume -5 hovra:1", 50}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        systemVolume(step.systemVolume);
        std::vector<std::string> expected;
        if (step.words) expected.push_back(step.words);
        EXPECT_EQ(sentNow(kitchen, "mixer"), expected);
        EXPECT_EQ(volumeControl->value(), step.shown);
    }
    systemVolume(0.7f, SystemVolume::kCategoryChange);
    NowPlayingViewController::beginBlockVolumeUpdates();
    systemVolume(0.2f);
    EXPECT_EQ(NowPlayingViewController::blockVolumeUpdates(), 0);
    EXPECT_TRUE(sentNow(kitchen, "mixer").empty());
    NowPlayingViewController::beginBlockVolumeUpdates();
    advance(1.0);
    systemVolume(0.1f);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>{"mixer volume -5 hovra:1"});
}

// A key pressed while the server connection is down is sent once, when
// the connection is back; the connection is reopened meanwhile.
TEST_F(NowPlayingCommandsTest, AVolumeKeyWaitsForTheConnectionAndGoesOutOnce) {
    useOwnControls();
    systemVolume(0.5f);
    fake.stop();
    ASSERT_TRUE(runUntil([&] { return !streamReady(); }));
    systemVolume(0.5625f);
    systemVolume(0.625f);
    ASSERT_TRUE(fake.restart());
    ASSERT_TRUE(runUntil([&] {
        advance(0.5, 0.25);
        return streamReady() && sent(kitchen, "mixer").size() >= 2;
    }));
    advance(3.0);
    EXPECT_EQ(sentNow(kitchen, "mixer"), std::vector<std::string>(2, "mixer volume +5 hovra:1"));
}

// While the server's connection is being made again, a control moved goes
// back to the server's state at once, and nothing is sent, then or once
// the connection is back.
TEST_F(NowPlayingCommandsTest, AControlMovedWhileTheServerIsAwayShowsTheServersStateAgain) {
    useOwnControls();
    kitchen->setVolume(50);
    kitchen->setMode("play");
    kitchen->setPower(SwitchOn);
    panel->update_all();
    ASSERT_EQ(modeButton->mode().stringValue(), "pause");
    fake.stop();
    ASSERT_TRUE(runUntil([&] { return !streamReady(); }));

    volumeControl->setValue(80);
    panel->doVolume(*volumeControl);
    EXPECT_EQ(volumeControl->value(), 50);
    EXPECT_EQ(kitchen->volume(), 50);
    modeButton->setMode(Value("play"));
    panel->doPlayPause(*modeButton);
    EXPECT_EQ(modeButton->mode().stringValue(), "pause");
    powerButton->setMode(Value("off"));
    panel->doPower(*powerButton);
    EXPECT_EQ(powerButton->mode().stringValue(), "on");
    panel->doMute(*volumeControl);
    EXPECT_EQ(volumeControl->muteState(), SwitchOff);

    ASSERT_TRUE(fake.restart());
    ASSERT_TRUE(runUntil([&] {
        advance(0.5, 0.25);
        return streamReady();
    }));
    advance(3.0);
    EXPECT_EQ(sentNow(kitchen), std::vector<std::string>{}) << "sent once the connection was back";
}

}  // namespace
}  // namespace hv
