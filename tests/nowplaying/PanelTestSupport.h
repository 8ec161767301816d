#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/nowplaying/HVNowPlayingDelegate.h"
#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NPUIProgressSlider.h"
#include "Classes/nowplaying/NPUISlider.h"
#include "Classes/nowplaying/NPUIStars.h"
#include "Classes/nowplaying/NowPlayingPlaylistPage.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/AppState.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "tests/server/QuietClient.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {

// The panel with the pages a test gives it.
class TestPanel : public NowPlayingViewController {
public:
    using NowPlayingViewController::setPages;
};

// What the panel tells the screen that borrows its content, as "call:argument".
class RecordingDelegate : public HVNowPlayingDelegate {
public:
    void update_volume(float volume) override { note("volume", std::to_string(int(volume))); }
    void update_artwork(const std::shared_ptr<DrawableImage>&) override { note("artwork", ""); }
    void update_player_name(const std::string& name) override { note("player_name", name); }
    void update_use_rating(bool use) override { note("use_rating", use ? "1" : "0"); }
    void update_rating(float rating) override { note("rating", std::to_string(int(rating))); }
    void update_tracks_string(const std::string& text) override { note("tracks_string", text); }
    void update_elapsed(int seconds) override { note("elapsed", std::to_string(seconds)); }
    void update_duration(int seconds) override { note("duration", std::to_string(seconds)); }
    void update_repeat_state(const std::string& mode) override { note("repeat_state", mode); }
    void update_shuffle_state(const std::string& mode) override { note("shuffle_state", mode); }
    void update_repeat_custom_image(const std::shared_ptr<DrawableImage>&) override { note("repeat_image", ""); }
    void update_shuffle_custom_image(const std::shared_ptr<DrawableImage>&) override { note("shuffle_image", ""); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;

private:
    void note(const char* call, const std::string& argument) { calls.push_back(std::string(call) + ":" + argument); }
};

// The playlist page's calls, as "call:argument".
class RecordingPlaylistPage : public ViewController, public NowPlayingPlaylistPage {
public:
    void updateCurrentTrack(int index) override { calls.push_back("updateCurrentTrack:" + std::to_string(index)); }
    void checkPlaylistWithTimestamp(double, int tracks) override {
        calls.push_back("checkPlaylist:" + std::to_string(tracks));
    }
    void popCurrentTrack(const Value&) override { calls.push_back("popCurrentTrack:"); }
    void scrollHome() override { calls.push_back("scrollHome:"); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

// The panel with every outlet it fills, on a current server of the fake
// music server whose streaming connection is subscribed, so that commands
// reach the wire. Players are made by id (ids the fake's own players do not
// use, so nothing it pushes changes what a test set) and given their state
// by the test, as a status would.
class PanelTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // No current player remembered from an earlier test.
        AppState::remove(Value(kCurrentPlayerKey));
        NowPlayingViewController::resetClassStateForTesting();
        ASSERT_TRUE(fake.start());
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_EQ(HVServer::currentServer(), server.get());
        ASSERT_TRUE(runUntil([&] { return streamReady(); }));
        // The replies to what the subscription set off are in before the
        // clock moves, so timers they start run from a known time.
        ASSERT_TRUE(quiet());
        makePanel();
    }
    void TearDown() override {
        panel.reset();
        NowPlayingViewController::resetClassStateForTesting();
        ServerTest::TearDown();
        fake.stop();
    }

    bool streamReady() { return server->notificationStream()->sState() == HVNotificationStream::StateSubscribed; }

    void makePanel() {
        panel = std::make_shared<TestPanel>();
        connect("playerName", playerName);
        connect("lTrack", lTrack);
        connect("lArtist", lArtist);
        connect("lAlbum", lAlbum);
        connect("artwork", artwork);
        connect("progressSlider", progressSlider);
        connect("elapsed", elapsed);
        connect("duration", duration);
        connect("lNumTracks", lNumTracks);
        connect("modeButton", modeButton);
        connect("skipNext", skipNext);
        connect("skipPrev", skipPrev);
        connect("powerButton", powerButton);
        connect("repeatButton", repeatButton);
        connect("shuffleButton", shuffleButton);
        connect("volumeControl", volumeControl);
        connect("ratingStars", ratingStars);
        connect("landscapeBar", landscapeBar);
        skipNext->setTag(1);
        skipPrev->setTag(2);
        // The modes the iPad panel gives its buttons at load.
        addModes(*modeButton, {"play", "pause"}, &NowPlayingViewController::doPlayPause);
        addModes(*powerButton, {"off", "on"}, &NowPlayingViewController::doPower);
        addModes(*repeatButton, {"none", "song", "playlist"}, &NowPlayingViewController::doRepeat);
        addModes(*shuffleButton, {"none", "albums", "songs"}, &NowPlayingViewController::doShuffle);
        panel->setPages(nullptr, playlistPage);
        panel->setDelegate(delegate);
        panel->view();
    }

    template <class T>
    void connect(const std::string& name, const std::shared_ptr<T>& view) {
        panel->connectOutlet(name, view);
    }
    void addModes(NPUIMultiStateButton& button, const std::vector<std::string>& modes,
                  void (NowPlayingViewController::*action)(Control&)) {
        NowPlayingViewController* target = panel.get();
        for (const std::string& mode : modes)
            button.addStateWithMode(Value(mode), target, [target, action](Control& sender) { (target->*action)(sender); },
                                    nullptr);
    }

    static std::string idOf(int n) {
        char text[32];
        std::snprintf(text, sizeof text, "aa:00:00:00:00:%02x", n);
        return text;
    }
    // A real player of precise volume, switched on, alone in its group.
    HVPlayer* player(int n, const std::string& name) {
        HVPlayer* made = HVPlayer::HVPlayerWithID(idOf(n), server.get());
        made->setName(name);
        made->setIsplayer(true);
        made->setPower(SwitchOn);
        made->setVolFeatures(8);
        made->setDigitalVolumeControl(true);
        made->setVolume(50);
        HVSyncedPlaylist::syncedPlaylistWithMaster(made, {});
        return made;
    }
    static HVSyncedPlaylist* groupOf(const std::vector<HVPlayer*>& members) {
        return HVSyncedPlaylist::syncedPlaylistWithMaster(members.front(),
                                                          std::vector<HVPlayer*>(members.begin() + 1, members.end()));
    }
    // Made current; the panel hears of it as from the model, and the replies
    // to what that asked of the server are in before the clock moves.
    void makeCurrent(HVPlayer* current) {
        HVPlayer::setCurrentPlayer(current);
        EXPECT_TRUE(quiet());
    }

    // The command words the fake server received for the player, space
    // separated, in the order they were sent.
    std::vector<std::string> sent(const HVPlayer* to) const { return fake.commandTextsFor(to->playerID()); }
    // Those that begin with the prefix.
    std::vector<std::string> sent(const HVPlayer* to, const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const std::string& words : sent(to))
            if (words.rfind(prefix, 0) == 0) matching.push_back(words);
        return matching;
    }
    // Everything the client was going to send is on the server's record.
    bool quiet() { return waitUntilQuiet(fake, *server); }
    // Quiet, then the record cleared.
    void forgetSent() {
        ASSERT_TRUE(quiet());
        fake.clearRecords();
    }

    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
    std::shared_ptr<TestPanel> panel;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingPlaylistPage> playlistPage = std::make_shared<RecordingPlaylistPage>();
    std::shared_ptr<Label> playerName = std::make_shared<Label>();
    std::shared_ptr<Label> lTrack = std::make_shared<Label>();
    std::shared_ptr<Label> lArtist = std::make_shared<Label>();
    std::shared_ptr<Label> lAlbum = std::make_shared<Label>();
    std::shared_ptr<HVImageControl> artwork = std::make_shared<HVImageControl>(Rect{0, 0, 170, 170});
    std::shared_ptr<NPUIProgressSlider> progressSlider = std::make_shared<NPUIProgressSlider>();
    std::shared_ptr<Label> elapsed = std::make_shared<Label>();
    std::shared_ptr<Label> duration = std::make_shared<Label>();
    std::shared_ptr<Label> lNumTracks = std::make_shared<Label>();
    std::shared_ptr<NPUIMultiStateButton> modeButton = std::make_shared<NPUIMultiStateButton>();
    std::shared_ptr<Button> skipNext = std::make_shared<Button>();
    std::shared_ptr<Button> skipPrev = std::make_shared<Button>();
    std::shared_ptr<NPUIMultiStateButton> powerButton = std::make_shared<NPUIMultiStateButton>();
    std::shared_ptr<NPUIMultiStateButton> repeatButton = std::make_shared<NPUIMultiStateButton>();
    std::shared_ptr<NPUIMultiStateButton> shuffleButton = std::make_shared<NPUIMultiStateButton>();
    std::shared_ptr<NPUISlider> volumeControl = std::make_shared<NPUISlider>(Rect{0, 0, 200, 23});
    std::shared_ptr<NPUIStars> ratingStars = std::make_shared<NPUIStars>();
    std::shared_ptr<View> landscapeBar = std::make_shared<View>();
};

}  // namespace hv
