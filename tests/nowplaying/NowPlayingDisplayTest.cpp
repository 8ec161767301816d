#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/DrawableImage.h"
#include "PanelTestSupport.h"
#include "tests/support/FakeHttpResponses.h"
#include "tests/support/FakeImages.h"

namespace hv {
namespace {

class NowPlayingDisplayTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (HasFatalFailure()) return;
        volumeControl->setRange(0, 100);
    }
    // A group of three (A the master, B current, C), playing, B the
    // current player, its group switched on at 40 and unmuted.
    void groupOfThree(int first = 1) {
        a = player(first, "A");
        b = player(first + 1, "B");
        c = player(first + 2, "C");
        group = groupOf({a, b, c});
        for (HVPlayer* member : {a, b, c}) member->setMode("play");
        a->setTime(100);
        b->setTime(7);
        b->setVolume(20);
        b->setMute(SwitchOn);
        group->setVolume(40);
        makeCurrent(b);
    }
    void switchSyncControl(bool off) {
        NotificationCenter::defaultCenter().post(
            "HovraBoolSettingChanged", nullptr,
            Value::dictionary({{"HovraSettingName", "noSyncControl"}, {"HovraSettingValue", off ? 1 : 0}}));
    }
    bool shows(const std::string& imageName) const {
        auto shown = artwork->image();
        auto named = DrawableImage::imageNamed(imageName);
        return shown && named && shown->image() == named->image();
    }
    static Value track(std::initializer_list<std::pair<const char*, Value>> fields) {
        Value made = Value::dictionary({{"title", "Study in A"}, {"artist", "Peer Tone Ensemble"}});
        for (const auto& [key, value] : fields) made.setObject(value, key);
        return made;
    }
    HVPlayer* a = nullptr;
    HVPlayer* b = nullptr;
    HVPlayer* c = nullptr;
    HVSyncedPlaylist* group = nullptr;
};

// ---- routing ----

// Which object each kind of key is taken from, by the setting; a change
// of the same key on another object is dropped.
TEST_F(NowPlayingDisplayTest, KeysAreTakenFromTheObjectTheSettingChooses) {
    for (bool synced : {true, false}) {
        SCOPED_TRACE(synced ? "synced controls" : "own controls");
        groupOfThree(synced ? 1 : 4);
        switchSyncControl(!synced);
        HVSyncedFeatures* volumeSource = synced ? static_cast<HVSyncedFeatures*>(group) : b;
        HVSyncedFeatures* otherVolume = synced ? static_cast<HVSyncedFeatures*>(b) : group;
        HVPlayer* timeSource = synced ? a : b;
        HVPlayer* otherTime = synced ? b : a;

        otherVolume->setVolume(11);
        otherTime->setTime(33);
        EXPECT_NE(volumeControl->value(), 11);
        EXPECT_NE(elapsed->text(), "0:33");
        volumeSource->setVolume(66);
        timeSource->setTime(61);
        EXPECT_EQ(volumeControl->value(), 66);
        EXPECT_EQ(elapsed->text(), "1:01");
    }
}

// Switching "noSyncControl" on moves volume, mute, power, mode and time
// from the group and its master to the current player, and the name from
// the group's to the player's own; switching back and forth leaves exactly
// the observations it started with.
TEST_F(NowPlayingDisplayTest, SwitchingSyncControlOffFollowsTheCurrentPlayerAlone) {
    groupOfThree();
    b->setMode("pause");
    b->setPower(SwitchOff);
    group->setPower(SwitchOn);
    panel->update_all();
    EXPECT_EQ(playerName->text(), "Group (A, B, C)");
    EXPECT_EQ(volumeControl->value(), 40);
    EXPECT_EQ(elapsed->text(), "1:40");
    EXPECT_EQ(modeButton->mode().stringValue(), "pause");
    EXPECT_EQ(powerButton->mode().stringValue(), "on");
    size_t groupVolumeObservers = group->observerCount("volume");
    size_t masterTimeObservers = a->observerCount("time");
    size_t playerVolumeObservers = b->observerCount("volume");

    switchSyncControl(true);
    EXPECT_EQ(playerName->text(), "B");
    EXPECT_EQ(volumeControl->value(), 20);
    EXPECT_EQ(volumeControl->muteState(), SwitchOn);
    EXPECT_EQ(elapsed->text(), "0:07");
    EXPECT_EQ(modeButton->mode().stringValue(), "play");
    EXPECT_EQ(powerButton->mode().stringValue(), "off");
    EXPECT_EQ(powerButton->accessibilityValue(), "Turn On B");

    switchSyncControl(false);
    switchSyncControl(true);
    switchSyncControl(false);
    EXPECT_EQ(group->observerCount("volume"), groupVolumeObservers);
    EXPECT_EQ(a->observerCount("time"), masterTimeObservers);
    EXPECT_EQ(b->observerCount("volume"), playerVolumeObservers);
    EXPECT_EQ(playerName->text(), "Group (A, B, C)");
}

TEST_F(NowPlayingDisplayTest, NamesFallBackForNamelessGroupsAndNoPlayer) {
    groupOfThree();
    for (HVPlayer* member : {a, b, c}) member->setName("");
    panel->update_all();
    EXPECT_EQ(playerName->text(), "Group of Players");
    makeCurrent(nullptr);
    EXPECT_EQ(playerName->text(), "no player connected");
    EXPECT_EQ(lNumTracks->text(), "0 of 0");
    EXPECT_EQ(lTrack->text(), "");
}

// Observations of a player the panel left, or of a removed one, are gone:
// its late changes reach nothing.
TEST_F(NowPlayingDisplayTest, ALeftPlayerIsNoLongerHeard) {
    HVPlayer* first = player(1, "First");
    HVPlayer* second = player(2, "Second");
    makeCurrent(first);
    makeCurrent(second);
    first->setName("Renamed");
    first->setPlaylist_tracks(9);
    EXPECT_EQ(playerName->text(), "Second");
    EXPECT_EQ(first->observerCount("name"), 0u);
    panel->announcePlayerRemoved(second);
    EXPECT_EQ(second->observerCount("name"), 0u);
    EXPECT_EQ(panel->visiblePlayer(), nullptr);
}

// A status that moves only the index redraws the position and the
// playlist page's current row, nothing else.
TEST_F(NowPlayingDisplayTest, AnIndexChangeRedrawsOnlyThePosition) {
    HVPlayer* kitchen = player(1, "Kitchen");
    kitchen->setPlaylist_tracks(3);
    kitchen->setCurrentTrack(track({}));
    makeCurrent(kitchen);
    delegate->take();
    playlistPage->take();
    kitchen->setPlaylist_cur_index(1);
    EXPECT_EQ(lNumTracks->text(), "2 of 3");
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"tracks_string:2 of 3"});
    EXPECT_EQ(playlistPage->take(), std::vector<std::string>{"updateCurrentTrack:1"});
}

// ---- texts ----

TEST_F(NowPlayingDisplayTest, TimePositionAndBarTexts) {
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    struct Case {
        int tracks, index, time, length;
        const char* position;
        const char* elapsedText;
        const char* durationText;
        double barWidth;
    };
    const Case cases[] = {
        {3, 0, 3600, 3601, "1 of 3", "60:00", "1:00:01", 480.0 / 3601 * 3600},
        {3, 2, 59, 120, "3 of 3", "0:59", "2:00", 480.0 / 120 * 59},
        {0, 4, 10, 0, "0 of 0", "0:10", "0:00", 0},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.position);
        kitchen->setPlaylist_tracks(one.tracks);
        kitchen->setPlaylist_cur_index(one.index);
        kitchen->setDuration(one.length);
        kitchen->setTime(one.time);
        EXPECT_EQ(lNumTracks->text(), one.position);
        EXPECT_EQ(elapsed->text(), one.elapsedText);
        EXPECT_EQ(duration->text(), one.durationText);
        EXPECT_DOUBLE_EQ(landscapeBar->frame().size.width, one.barWidth);
        EXPECT_EQ(progressSlider->maximumValue(), one.length);
    }
}

// The elapsed time runs on by itself only while the main player plays;
// otherwise no timer wakes the program for it. (The server's stream has
// heard from the server just before the look: its own check is far off.)
TEST_F(NowPlayingDisplayTest, TheSecondsTickOnlyInPlay) {
    auto secondsToNextTimer = [&] {
        EXPECT_TRUE(quiet());
        return RunLoop::main().nextTimerDeadline() - clock->now();
    };
    HVPlayer* kitchen = player(1, "Kitchen");
    kitchen->setDuration(300);
    kitchen->setMode("play");
    makeCurrent(kitchen);
    advance(3.0, 0.25);
    EXPECT_EQ(kitchen->time(), 3);
    EXPECT_EQ(elapsed->text(), "0:03");
    for (const char* mode : {"pause", "stop"}) {
        kitchen->setMode(mode);
        advance(3.0, 0.25);
        EXPECT_EQ(elapsed->text(), "0:03") << mode;
    }
    EXPECT_GT(secondsToNextTimer(), 1.0) << "stopped";
    panel->suspend();
    kitchen->setMode("play");
    advance(2.0, 0.25);
    EXPECT_EQ(elapsed->text(), "0:03");
    EXPECT_GT(secondsToNextTimer(), 1.0) << "suspended";
    panel->wakeup();
    advance(2.0, 0.25);
    EXPECT_EQ(elapsed->text(), "0:05");
}

// The seconds stop at a known length, which a short track reaches before
// its next status comes; what a status reports is shown as it is, and the
// next track's starts from its own time. A stream without a length counts on.
TEST_F(NowPlayingDisplayTest, TheSecondsStopAtTheTracksLength) {
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    auto status = [&](int index, double time, int length) {
        Value track = Value::dictionary({{"title", "Track " + std::to_string(index)}, {"id", 10 + index}});
        kitchen->processCometUpdate(Value::dictionary(
            {{"data", Value::dictionary({{"mode", "play"},
                                         {"time", time},
                                         {"duration", length},
                                         {"playlist_tracks", 3},
                                         {"playlist_cur_index", index},
                                         {"playlist_loop", Value::array({track})}})}}));
    };
    status(0, 2.4, 5);
    advance(10.0, 0.25);
    EXPECT_EQ(elapsed->text(), "0:05");
    EXPECT_EQ(duration->text(), "0:05");
    status(0, 7, 5);
    advance(3.0, 0.25);
    EXPECT_EQ(elapsed->text(), "0:07") << "as the server reports it";
    status(1, 1, 4);
    EXPECT_EQ(elapsed->text(), "0:01");
    advance(2.0, 0.25);
    EXPECT_EQ(elapsed->text(), "0:03");
    status(2, 50, 0);
    advance(70.0, 0.25);
    EXPECT_EQ(elapsed->text(), "2:00") << "a stream without a length";
}

// ---- artwork ----

// The first rule that applies names the path; without one a built-in
// image shows at once and the player's path is cleared.
TEST_F(NowPlayingDisplayTest, ArtworkRulesInOrderAndTheirFallbacks) {
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    struct Case {
        const char* name;
        Value track;
        const char* path;
        const char* builtIn;
    };
    const Case cases[] = {
        {"coverart", track({{"coverart", 1}, {"id", 7}, {"artwork_track_id", 8}, {"artwork_url", "/u.png"}}),
         "/music/7/cover_768x768_F_000000", nullptr},
        {"coverart as text", track({{"coverart", "1"}, {"id", "9"}}), "/music/9/cover_768x768_F_000000", nullptr},
        {"coverart without id", track({{"coverart", 1}, {"artwork_track_id", 8}}), "/music/8/cover_768x768_F_000000",
         nullptr},
        {"coverart 0", track({{"coverart", "0"}, {"id", 7}, {"artwork_url", "/u.png"}}), "/u.png", nullptr},
        {"remote", track({{"remote", 1}}), "", "radio.png"},
        {"none", track({{"id", 7}}), "", "cover.JPG"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        kitchen->setArtwork("/earlier.png");
        kitchen->setCurrentTrack(one.track);
        EXPECT_EQ(kitchen->artwork(), one.path);
        if (one.builtIn) {
            EXPECT_TRUE(shows(one.builtIn));
        }
    }
    kitchen->setCurrentTrack(Value());
    EXPECT_TRUE(shows("coverDark.png"));
    EXPECT_EQ(lArtist->text(), "");
}

// One request per path; a reply that is no image is asked again at most
// five times, 2.0 s apart; an image that arrives shows in the artwork.
TEST_F(NowPlayingDisplayTest, ArtworkIsRequestedOncePerPathAndRetriedOnNoImage) {
    const std::string good = "/music/7/cover_768x768_F_000000";
    const std::string html = "/music/8/cover_768x768_F_000000";
    fake.library().serveImage(good, FakeImageFormat::Png, 20);
    fake.library().serveResponse(
        html, FakeHttpResponses::file("image/jpeg", "<html><body>Not Found</body></html>", Clock::shared().date()));
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    kitchen->setCurrentTrack(track({{"coverart", 1}, {"id", 7}}));
    kitchen->setCurrentTrack(track({{"coverart", 1}, {"id", 7}, {"title", "Again"}}));
    ASSERT_TRUE(runUntil([&] { return artwork->image() && artwork->image()->size().width == 20; }));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(fake.library().imageRequestCount(good), 1);
    EXPECT_EQ(artwork->image()->size().width, 20);

    kitchen->setCurrentTrack(track({{"coverart", 1}, {"id", 8}}));
    ASSERT_TRUE(quiet());
    EXPECT_EQ(fake.library().imageRequestCount(html), 1);
    for (int retry = 1; retry <= 6; ++retry) {
        advance(1.9, 0.1);
        ASSERT_TRUE(quiet());
        EXPECT_EQ(fake.library().imageRequestCount(html), 1 + std::min(retry - 1, 5)) << retry;
        advance(0.1, 0.1);
        ASSERT_TRUE(quiet());
        EXPECT_EQ(fake.library().imageRequestCount(html), 1 + std::min(retry, 5)) << retry;
    }
}

// ---- custom buttons ----

// The icon decides by the first substring in table order, then the style.
TEST_F(NowPlayingDisplayTest, CustomButtonImagesByIconThenStyle) {
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    struct Case {
        const char* icon;
        const char* style;
        const char* image;
    };
    const Case cases[] = {
        {"html/images/btn_thumbs_up_love.png", "", "thumbsup.png"},
        {"html/images/btn_love_on.png", "", "love_s_on.png"},
        {"html/images/btn_love.png", "", "love_s.png"},
        {"plugins/x_fav_on.png", "", "love_s_on.png"},
        {"plugins/x_ban_.png", "", "ban_s.png"},
        {"plugins/rewind.png", "thumbsDown", "rewd.png"},
        {"", "thumbsUpDisabled", "thumbsup.png"},
        {"", "thumbsUp", "thumbsup_on.png"},
        {"", "thumbsDown", "thumbsdown.png"},
        {"", "somethingElse", "thumbsup.png"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.image + std::string(" from ") + one.icon + one.style);
        Value button = Value::dictionary({{"icon", one.icon}, {"jiveStyle", one.style}, {"tooltip", "Love it"},
                                          {"command", Value::array({"love", one.image})}});
        kitchen->setUseCustomRepeat(button);
        ASSERT_EQ(repeatButton->mode().stringValue(), "custom");
        const NPUIButtonState* custom = repeatButton->findState(Value("custom"));
        ASSERT_TRUE(custom && custom->image);
        EXPECT_EQ(custom->image->image(), DrawableImage::imageNamed(one.image)->image());
        EXPECT_EQ(repeatButton->accessibilityLabel(), "Love it");
    }
    kitchen->setUseCustomRepeat(Value());
    EXPECT_EQ(repeatButton->mode().stringValue(), "none");
    EXPECT_EQ(repeatButton->accessibilityLabel(), "Repeat off");
}

// A server icon is fetched once however often the status repeats it, and
// it stays on the button when the same icon comes back.
TEST_F(NowPlayingDisplayTest, AServerIconIsFetchedOnceAndKept) {
    const std::string icon = "/plugins/Pandora/html/images/special.png";
    fake.library().serveImage(icon, FakeImageFormat::Png, 24);
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    Value button = Value::dictionary({{"icon", icon}, {"command", Value::array({"pandora", "rate", "up"})}});
    kitchen->setUseCustomShuffle(button);
    ASSERT_TRUE(runUntil([&] {
        const NPUIButtonState* custom = shuffleButton->findState(Value("custom"));
        return custom && custom->image;
    }));
    for (int status = 0; status < 3; ++status) {
        kitchen->setUseCustomShuffle(Value());
        kitchen->setUseCustomShuffle(button);
        ASSERT_TRUE(quiet());
        const NPUIButtonState* custom = shuffleButton->findState(Value("custom"));
        ASSERT_TRUE(custom && custom->image) << status;
        EXPECT_EQ(custom->image->size().width, 24);
    }
    EXPECT_EQ(fake.library().imageRequestCount(icon), 1);
}

// ---- bad input ----

// What a server may send that is not what it should: the panel shows the
// fallbacks and goes on.
TEST_F(NowPlayingDisplayTest, BadInputGivesTheFallbacks) {
    HVPlayer* kitchen = player(1, "Kitchen");
    makeCurrent(kitchen);
    std::string longTitle(10000, 'x');
    kitchen->setCurrentTrack(Value::dictionary({{"title", longTitle}, {"coverart", "yes"}, {"remote", "1"}}));
    EXPECT_EQ(lTrack->text(), longTitle);
    EXPECT_EQ(lArtist->text(), "Remote-Stream");
    EXPECT_TRUE(shows("radio.png"));
    kitchen->setCurrentTrack(Value::dictionary({{"title", 42}, {"artist", Value::array({"x"})}, {"album", Value()}}));
    EXPECT_EQ(lTrack->text(), "42");
    EXPECT_EQ(lArtist->text(), "Remote-Stream");
    EXPECT_TRUE(shows("cover.JPG"));
    kitchen->setCurrentTrack(Value("not a track"));
    EXPECT_TRUE(shows("coverDark.png"));

    kitchen->setDuration(10);
    kitchen->setTime(25);
    EXPECT_EQ(elapsed->text(), "0:25");
    kitchen->setVolume(250);
    kitchen->setVolume(-20);
    EXPECT_GE(volumeControl->value(), 0);
    EXPECT_LE(volumeControl->value(), 100);

    kitchen->setUseCustomRepeat(Value("1"));
    kitchen->setRepeat(2);
    EXPECT_EQ(repeatButton->mode().stringValue(), "playlist");
}

}  // namespace
}  // namespace hv
