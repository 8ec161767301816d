#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/nowplaying/HVNowPlayingScreenSaver.h"
#include "Classes/nowplaying/NPUIPlaylist.h"
#include "Classes/server/HVCometdLoader.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SharedApplication.h"
#include "tests/server/QuietClient.h"
#include "tests/nowplaying/PadTestSupport.h"

namespace hv {

// The iPad panel in a landscape window beside a tab container, on a current
// server on the fake music server, whose player "Kitchen" holds 30 tracks
// and plays the third; the panel's playlist page holds them all.
class SaverTest : public PadTest {
protected:
    static constexpr const char* kKitchen = "00:04:20:00:00:26";
    static constexpr int kTracks = 30;
    static constexpr int kPlaying = 2;

    static Value track(int n) {
        return Value::dictionary({{"id", 100 + n},
                                  {"title", "Study " + std::to_string(n)},
                                  {"artist", "Peer Tone Ensemble"},
                                  {"album", "Sine Studies"},
                                  {"duration", 15 + n}});
    }

    void SetUp() override {
        PadTest::SetUp();
        AppState::remove(Value(HVNowPlayingScreenSaver::kScaleKey));
        Screen::mainScreen().setOrientation(InterfaceOrientation::LandscapeLeft);
        FakePlayer kitchen(kKitchen, "Kitchen");
        for (int n = 0; n < kTracks; ++n) kitchen.playlist.addObject(track(n));
        kitchen.index = kPlaying;
        fake.playerModel().addPlayer(kitchen);
        player = HVPlayer::HVPlayerWithID(kKitchen, server.get());
        player->setName("Kitchen");
        player->setIsplayer(true);
        player->setPower(SwitchOn);
        HVSyncedPlaylist::syncedPlaylistWithMaster(player, {});
        HVPlayer::setCurrentPlayer(player);
        player->setCurrentTrack(track(kPlaying));
        fillPlaylist(kTracks, kPlaying);
    }
    void TearDown() override {
        PadTest::TearDown();
        Screen::mainScreen().setOrientation(InterfaceOrientation::LandscapeLeft);
        SharedApplication::shared().setStatusBarHidden(false, false);
    }

    NPUIPlaylist& page() { return dynamic_cast<NPUIPlaylist&>(*panel->playlistPage()); }
    // The page holds the first `count` tracks, as a loaded page gives them.
    void fillPlaylist(int count, int playing) {
        Value loop = Value::array();
        for (int n = 0; n < count; ++n) {
            Value entry = track(n);
            entry.setObject(Value(n), Value("playlist index"));
            loop.addObject(entry);
        }
        page().popTracks(Value::dictionary({{"playlist_tracks", count},
                                            {"playlist_cur_index", playing},
                                            {"playlist_timestamp", 1.0},
                                            {"playlist_loop", loop}}));
    }

    // Presented, with what the panel had to fetch (the cover, the playlist's
    // pages) arrived: a page coming later reloads the saver's rows, and a
    // cell a test holds may then stand at another row.
    HVNowPlayingScreenSaver& present() {
        panel->presentScreenSaver();
        advance(0.5);
        EXPECT_TRUE(playlistLoaded());
        advance(0.1);
        return *panel->screenSaver();
    }
    // Lets the panel's further pages come, each a page delay after the last.
    bool playlistLoaded() {
        constexpr int kMostPages = 100;
        for (int pages = 0; pages < kMostPages; ++pages) {
            if (!quiet()) return false;
            if (!page().isLoading()) return true;
            advance(HVCometdLoader::kPageDelay);
        }
        return false;
    }
    // The playing track's lyrics, 150 lines: far longer than the lyrics
    // page, so that it scrolls with the song.
    void giveLongLyrics() {
        std::string words;
        for (int line = 0; line < 150; ++line) words += "Line " + std::to_string(line) + "\n";
        fake.playerModel().setSongLyrics(std::to_string(100 + kPlaying), words);
    }
    static std::shared_ptr<DrawableImage> picture(int width, int height) {
        return std::make_shared<DrawableImage>(
            std::make_shared<Image>(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 200)));
    }

    std::vector<std::string> sent(const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const std::string& words : fake.commandTextsFor(kKitchen))
            if (words.rfind(prefix, 0) == 0) matching.push_back(words);
        return matching;
    }
    bool quiet() { return waitUntilQuiet(fake, *server); }

    HVPlayer* player = nullptr;
};

}  // namespace hv
