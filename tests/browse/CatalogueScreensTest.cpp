#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVAlbumsPad.h"
#include "Classes/browse/BVArtists.h"
#include "Classes/browse/BVMusicFolder.h"
#include "Classes/browse/BVPlaylists.h"
#include "Classes/library/HVMenu.h"
#include "Classes/library/HVPlaylists.h"
#include "Classes/tablescreen/NPUISegmentedControl.h"
#include "TrackScreenTestSupport.h"

namespace hv {
namespace {

// The music folder and the catalogue screens on the fake server's recorded
// library: folders 11 "Noise Collective" (one subfolder, 15) and 12 "Peer
// Tone Ensemble" (13 "Sine Studies" with tracks 4-6, 14 "Square Moods").
class CatalogueScreensTest : public TrackScreensTest {
protected:
    void TearDown() override {
        BVMusicFolder::setShuffleStartPicker(nullptr);
        AppState::remove(Value("albumsortAlbum"));
        TrackScreensTest::TearDown();
    }
    std::shared_ptr<BVMusicFolder> folder(int id) {
        return shown<BVMusicFolder>("Level", item({{"folder_id", id}}), BVMusicFolder::kFileNameSort);
    }
    std::vector<Value> tapRow(BVBase& screen, const IndexPath& path) {
        return sentBy([&] { screen.didSelectRowAtIndexPath(screen.tableView(), path); });
    }
};

TEST_F(CatalogueScreensTest, AFolderOfTracksPlaysTheLevelFromATrackOrTheTrackAlone) {
    struct Case {
        const char* what;
        const char* mode;
        bool otherTracks;
        IndexPath path;
        std::vector<Value> sent;
    };
    const Case cases[] = {
        {"second track, Play", "Play. Mode", true, {1, 1},
         {words({"playlistcontrol", "cmd:load", "folder_id:13", "play_index:1"})}},
        {"first track, Play", "Play. Mode", true, {1, 0},
         {words({"playlistcontrol", "cmd:load", "folder_id:13", "play_index:0"})}},
        {"Play on a player that plays one track", "Play. Mode", false, {1, 1},
         {words({"playlistcontrol", "cmd:load", "track_id:5"})}},
        {"Play next", "Play next. Mode", true, {1, 2}, {words({"playlistcontrol", "cmd:insert", "track_id:6"})}},
        {"special row, Play: shuffled from the drawn track", "Play. Mode", true, {0, 0},
         {words({"playlist", "shuffle", 1}), words({"playlistcontrol", "cmd:load", "folder_id:13", "play_index:1"})}},
        {"special row, Add to End", "Add to End. Mode", true, {0, 0},
         {words({"playlistcontrol", "cmd:add", "folder_id:13"})}},
    };
    BVMusicFolder::setShuffleStartPicker([] { return 7L; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = folder(13);
        ASSERT_TRUE(runUntil([&] { return screen->offsetItem(); }));
        chooseMode(*screen, c.mode);
        HVPlayer::currentPlayer()->setShuffle(0);
        HVPlayer::currentPlayer()->setPlayothertracks(c.otherTracks);
        EXPECT_EQ(tapRow(*screen, c.path), c.sent);
    }
}

TEST_F(CatalogueScreensTest, ALevelHasTheSpecialRowAndTallRowsOnlyWithTracks) {
    auto folders = folder(12);
    EXPECT_FALSE(folders->offsetItem());
    EXPECT_EQ(folders->tableView().rowHeight(), 44);
    auto tracks = folder(13);
    ASSERT_TRUE(runUntil([&] { return tracks->offsetItem(); }));
    EXPECT_EQ(tracks->tableView().rowHeight(), 66);
    EXPECT_EQ(tracks->bvSpecialRowHeight(), 44);
    ASSERT_TRUE(tracks->playModeButton());
    EXPECT_EQ(tracks->playModeButton()->frame().size.width, 3 * BVMusicFolder::kSegmentWidth);
}

TEST_F(CatalogueScreensTest, ALevelOfOneSubfolderOpensItUnlessPushoutIsInhibited) {
    auto single = folder(11);
    NavigationController& navigation = column();
    EXPECT_TRUE(runUntil([&] { return navigation.topViewController() != single.get(); }));
    auto* opened = dynamic_cast<BVMusicFolder*>(navigation.topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->title(), "Colours of Noise");
    EXPECT_EQ(opened->criterion(), item({{"folder_id", 15}}));

    AppState::add(Value(1), Value("inhibitPushout"));
    auto kept = folder(11);
    runUntil([] { return false; }, 0.3);
    EXPECT_EQ(column().topViewController(), kept.get());
}

// The album screen an artist row opens: its criterion and sort order.
TEST_F(CatalogueScreensTest, AnArtistRowOpensItsAlbumsWithTheGenreAndSortOrder) {
    struct Case {
        const char* what;
        bool albumsortAlbum;
        IndexPath path;
        Value criterion;
        int sort;
    };
    const Case cases[] = {
        {"All Albums, by artist, year and album", false, {0, 0}, item({{"genre_id", 1}}), 4},
        {"All Albums, by album", true, {0, 0}, item({{"genre_id", 1}}), 1},
        {"an artist, by year", false, {1, 0}, item({{"artist_id", 2}, {"genre_id", 1}}), 0x100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState::add(Value(c.albumsortAlbum ? 1 : 0), Value("albumsortAlbum"));
        AppState::add(Value(1), Value("inhibitPushout"));
        auto artists = shown<BVArtists>("Experimental", item({{"genre_id", 1}}), 1);
        artists->didSelectRowAtIndexPath(artists->tableView(), c.path);
        auto* albums = dynamic_cast<BVAlbumsPad*>(column().topViewController());
        ASSERT_TRUE(albums);
        EXPECT_EQ(albums->criterion(), c.criterion);
        ASSERT_TRUE(albums->list());
        EXPECT_EQ(albums->list()->sort(), c.sort);
    }
}

// The playlist's own menu gets the delete row only where it can be sent.
TEST_F(CatalogueScreensTest, APlaylistsMenuOffersItsDeletionOnlyWhenItCanPlay) {
    auto playlists = std::make_shared<BVPlaylists>("", Value());
    showInTab(playlists);
    Value evening = item({{"playlist_id", 9}});
    auto customRows = [&](const Value& menuItem) {
        playlists->createContextMenu(menuItem, Value("playlist"), Value("Evening"), IndexPath{0, 0});
        auto* menu = dynamic_cast<BVMenu*>(popoverScreen(*playlists));
        Value rows = menu && menu->menuList() ? menu->menuList()->customItems() : Value();
        if (PopoverController* popover = playlists->contextMenuPopover()) popover->dismissPopoverAnimated(false);
        return rows;
    };
    Value params = item({{"menu", "track"}, {"menu_all", "1"}, {"isContextMenu", "1"}, {"playlist_id", 9}});
    Value deletion = item({{"text", "Delete Playlist\nEvening"},
                           {"actions", item({{"go", item({{"cmd", words({"jiveplaylists", "delete"})},
                                                          {"params", params}})}})}});
    EXPECT_EQ(customRows(evening), Value::array({deletion}));
    EXPECT_FALSE(customRows(item({})));
    AppState::add(Value(1), Value("partyModeEnabled"));
    EXPECT_FALSE(customRows(evening));
    HVPlaylists::releaseMaster();
}

}  // namespace
}  // namespace hv
