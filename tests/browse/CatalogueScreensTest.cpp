// The catalogue screens (artists, genres, saved playlists) on the fake
// server's recorded library: genres 1 "Experimental" (artist 2 "Noise
// Collective" alone), 2 and 3 (artist 4 "Peer Tone Ensemble"), the playlist
// 9 "Evening".

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVAlbumsPad.h"
#include "Classes/browse/BVArtists.h"
#include "Classes/browse/BVGenres.h"
#include "Classes/browse/BVPlaylists.h"
#include "Classes/library/HVMenu.h"
#include "Classes/library/HVPlaylists.h"
#include "Classes/library/HVSortedAlbums.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DocumentFiles.h"
#include "Platform/Image/Image.h"
#include "TrackScreenTestSupport.h"

namespace hv {
namespace {

class CatalogueScreensTest : public TrackScreensTest {
protected:
    void SetUp() override {
        forgetStoredPlaylists();
        TrackScreensTest::SetUp();
    }
    void TearDown() override {
        AppState::remove(Value("albumsortAlbum"));
        TrackScreensTest::TearDown();
        HVPlaylists::releaseMaster();
        HVSortedAlbums::releaseMaster();
        forgetStoredPlaylists();
    }
    static void forgetStoredPlaylists() {
        DocumentFiles::remove("HVCachePlaylists");
        AppState::remove(Value("HVCachePlaylists"));
    }
    // The table path of the list row whose name under the key is the text.
    static IndexPath pathOfName(BVBase& screen, const char* key, const std::string& name) {
        HVBaseList& rows = *screen.list();
        for (int row = 0; row < rows.count(); ++row) {
            if (rows.entryForRow(row)[key].stringValue() != name) continue;
            if (std::optional<IndexPath> path = rows.indexPathForRow(row, screen.offsetItem())) return *path;
        }
        ADD_FAILURE() << "no row " << name;
        return IndexPath{0, 0};
    }
    // The album screen a row of the artists opened.
    BVAlbumsPad* openedAlbums(BVArtists& artists, const IndexPath& path) {
        artists.didSelectRowAtIndexPath(artists.tableView(), path);
        return dynamic_cast<BVAlbumsPad*>(column().topViewController());
    }
    void setNoGenreFilter(bool ignored) {
        FakeServerInfo info = fake.playerModel().serverInfo();
        info.noGenreFilter = ignored ? "1" : "0";
        fake.playerModel().setServerInfo(info);
        ASSERT_TRUE(runUntil([&] { return server->noGenreFilter() == ignored; }));
    }
    // The playlist's context menu as the screen shows it, its rows loaded.
    BVMenu* shownPlaylistMenu(BVPlaylists& playlists, const Value& menuItem) {
        playlists.createContextMenu(menuItem, playlists.itemType(menuItem), Value("Evening"), IndexPath{0, 0});
        auto* menu = dynamic_cast<BVMenu*>(popoverScreen(playlists));
        if (menu) {
            EXPECT_TRUE(loaded(*menu));
        }
        return menu;
    }
    static Value customRows(BVMenu* menu) { return menu && menu->menuList() ? menu->menuList()->customItems() : Value(); }
};

// The root screens' shared lists: made a fixed time after the screen, or
// when it shows first; a server change drops them and only a server with a
// library has them made again.
TEST_F(CatalogueScreensTest, TheMastersComeAtTheirTimeOrAtTheFirstShowingAndAgainOnlyForALibrary) {
    struct Catalogue {
        const char* name;
        std::function<std::shared_ptr<BVBase>()> make;
        std::function<HVBaseList*()> master;
        std::function<void()> release;
        TimeInterval delay;
    };
    const Catalogue catalogues[] = {
        {"artists", [] { return std::make_shared<BVArtists>("", Value()); }, &HVArtists::masterList,
         &HVArtists::releaseMaster, 11.0},
        {"genres", [] { return std::make_shared<BVGenres>("", Value()); }, &HVGenres::masterList,
         &HVGenres::releaseMaster, 29.0},
        {"playlists", [] { return std::make_shared<BVPlaylists>("", Value()); }, &HVPlaylists::masterList,
         &HVPlaylists::releaseMaster, 37.0},
    };
    auto mastersMade = [&] {
        std::vector<bool> made;
        for (const Catalogue& catalogue : catalogues) made.push_back(catalogue.master() != nullptr);
        return made;
    };
    // The masters made at each delay's end, from the moment given.
    auto expectMadeInTurn = [&](TimeInterval since) {
        TimeInterval passed = since;
        for (size_t i = 0; i < std::size(catalogues); ++i) {
            SCOPED_TRACE(catalogues[i].name);
            advance(catalogues[i].delay - 0.1 - passed);
            EXPECT_FALSE(catalogues[i].master());
            advance(0.2);
            EXPECT_TRUE(catalogues[i].master());
            passed = catalogues[i].delay + 0.1;
        }
    };
    for (const Catalogue& catalogue : catalogues) catalogue.release();
    std::vector<std::shared_ptr<BVBase>> roots;
    for (const Catalogue& catalogue : catalogues) roots.push_back(catalogue.make());
    expectMadeInTurn(0);

    for (const Catalogue& catalogue : catalogues) {
        SCOPED_TRACE(std::string(catalogue.name) + " shown first");
        catalogue.release();
        auto root = catalogue.make();
        showInTab(root);
        EXPECT_TRUE(catalogue.master());
        EXPECT_EQ(root->list(), catalogue.master());
    }
    tabs().setViewControllers({});

    switchToOtherServer(30);
    EXPECT_EQ(mastersMade(), std::vector<bool>(3, false));
    expectMadeInTurn(0);

    // The account service has no library of its own; nothing listens on its port.
    struct SiteRestorer {
        HVSqueezeNetwork::Site saved = HVSqueezeNetwork::liveSite();
        ~SiteRestorer() { HVSqueezeNetwork::setLiveSite(saved); }
    } restorer;
    HVSqueezeNetwork::setLiveSite({"127.0.0.1", 1, "127.0.0.1:1", "squeezenetwork.invalid"});
    std::shared_ptr<HVServer> service = HVSqueezeNetwork::init();
    HVServer::setCurrentServer(service.get());
    EXPECT_EQ(mastersMade(), std::vector<bool>(3, false));
    advance(40);
    EXPECT_EQ(mastersMade(), std::vector<bool>(3, false));
    HVServer::setCurrentServer(server.get());
}

// The album screen an artist row opens below a genre: its criterion and
// sort order, the genre kept unless the server ignores it for an artist.
TEST_F(CatalogueScreensTest, AnArtistRowOpensItsAlbumsWithTheGenreAndSortOrder) {
    struct Case {
        const char* what;
        bool albumsortAlbum;
        bool noGenreFilter;
        IndexPath path;
        Value criterion;
        int sort;
    };
    const Case cases[] = {
        {"All Albums, by artist, year and album", false, false, {0, 0}, item({{"genre_id", 1}}), 4},
        {"All Albums, by album", true, false, {0, 0}, item({{"genre_id", 1}}), 1},
        {"an artist, by year", false, false, {1, 0}, item({{"artist_id", 2}, {"genre_id", 1}}), 0x100000},
        {"an artist, by album", true, false, {1, 0}, item({{"artist_id", 2}, {"genre_id", 1}}), 1},
        {"an artist, the server ignoring genres", false, true, {1, 0}, item({{"artist_id", 2}}), 0x100000},
        {"All Albums, the server ignoring genres", false, true, {0, 0}, item({{"genre_id", 1}}), 4},
    };
    AppState::add(Value(1), Value("inhibitPushout"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState::add(Value(c.albumsortAlbum ? 1 : 0), Value("albumsortAlbum"));
        setNoGenreFilter(c.noGenreFilter);
        auto artists = shown<BVArtists>("Experimental", item({{"genre_id", 1}}), 1);
        BVAlbumsPad* albums = openedAlbums(*artists, c.path);
        ASSERT_TRUE(albums);
        EXPECT_EQ(albums->criterion(), c.criterion);
        ASSERT_TRUE(albums->list());
        EXPECT_EQ(albums->list()->sort(), c.sort);
    }
}

// At the root "All Albums" opens every album, or the albums in artist order
// when the server indexes the artists itself (its rows carry "textkey").
TEST_F(CatalogueScreensTest, TheRootsAllAlbumsOpensEveryAlbumOrTheSortedAlbumsOfAnIndexingServer) {
    auto indexed = shownArtists();
    ASSERT_EQ(indexed->list()->sort(), 0x10000);
    BVAlbumsPad* sorted = openedAlbums(*indexed, {0, 0});
    ASSERT_TRUE(sorted);
    EXPECT_TRUE(dynamic_cast<HVSortedAlbums*>(sorted->list()));
    EXPECT_EQ(sorted->title(), "All Albums");

    HVArtists::releaseMaster();
    Value rows = words({item({{"id", 2}, {"artist", "Noise Collective"}}), item({{"id", 4}, {"artist", "Peer Tone Ensemble"}})});
    fake.scriptCommand({"artists"}, item({{"count", 2}, {"artists_loop", rows}}));
    for (auto [albumsortAlbum, sort] : {std::pair{false, 4}, std::pair{true, 1}}) {
        SCOPED_TRACE(albumsortAlbum ? "by album" : "by artist, year and album");
        AppState::add(Value(albumsortAlbum ? 1 : 0), Value("albumsortAlbum"));
        auto artists = shownArtists();
        BVAlbumsPad* albums = openedAlbums(*artists, {0, 0});
        ASSERT_TRUE(albums);
        EXPECT_FALSE(albums->criterion());
        ASSERT_TRUE(albums->list());
        EXPECT_FALSE(dynamic_cast<HVSortedAlbums*>(albums->list()));
        EXPECT_EQ(albums->list()->sort(), sort);
    }
}

// A genre of one artist opens that artist's albums by album name at once,
// and going back skips the one-artist level; "inhibitPushout" keeps it.
TEST_F(CatalogueScreensTest, AGenreOfOneArtistGoesStraightToItsAlbumsAndBackPastIt) {
    // Albums without "textkey": the list keeps the sort order it was made with.
    Value albums = words({item({{"id", 1}, {"album", "Colours of Noise"}, {"artist", "Noise Collective"}})});
    fake.scriptCommand({"albums"}, item({{"count", 1}, {"albums_loop", albums}}));
    for (bool inhibited : {false, true}) {
        SCOPED_TRACE(inhibited ? "inhibited" : "skipped");
        AppState::add(Value(inhibited ? 1 : 0), Value("inhibitPushout"));
        auto genres = std::make_shared<BVGenres>("", Value());
        NavigationController& navigation = *showInTab(genres);
        ASSERT_TRUE(loaded(*genres));
        genres->didSelectRowAtIndexPath(genres->tableView(), pathOfName(*genres, "genre", "Experimental"));
        auto* artists = dynamic_cast<BVArtists*>(navigation.topViewController());
        ASSERT_TRUE(artists);
        ASSERT_TRUE(loaded(*artists));
        advance(1);
        if (inhibited) {
            EXPECT_EQ(navigation.topViewController(), artists);
            // A short list under "All Albums": the genre's name heads the
            // artists, and the bar shows none.
            window->layoutIfNeeded();
            EXPECT_EQ(artists->navigationItem().title(), "");
            EXPECT_EQ(shownHeader(*artists, 1), "Experimental");
            continue;
        }
        auto* albums = dynamic_cast<BVAlbumsPad*>(navigation.topViewController());
        ASSERT_TRUE(albums);
        EXPECT_EQ(albums->title(), "Noise Collective");
        EXPECT_EQ(albums->criterion(), item({{"artist_id", 2}, {"genre_id", 1}}));
        ASSERT_TRUE(albums->list());
        EXPECT_EQ(albums->list()->sort(), 1);
        navigation.popViewControllerAnimated(true);
        advance(2);
        EXPECT_EQ(navigation.topViewController(), genres.get());
    }
}

TEST_F(CatalogueScreensTest, RowsHaveADisclosureOnlyInAListOfFewerThan26) {
    for (auto [albums, accessory] : {std::pair{75, TableViewCellAccessoryType::DisclosureIndicator},
                                     std::pair{78, TableViewCellAccessoryType::None}}) {
        fake.library().makeAlbums(albums);
        HVArtists::releaseMaster();
        auto artists = shownArtists();
        SCOPED_TRACE(std::to_string(artists->count()) + " artists");
        auto cell = artists->cellForRowAtIndexPath(artists->tableView(), artists->list()->indexPathForRow(0, true).value());
        EXPECT_EQ(cell->accessoryType(), accessory);
    }
}

// Coming back to the playlists reloads them from the server, keeping the
// rows shown meanwhile; the first showing does not.
TEST_F(CatalogueScreensTest, ThePlaylistListRefreshesInPlaceFromItsSecondShowing) {
    HVPlaylists::releaseMaster();
    auto playlists = std::make_shared<BVPlaylists>("", Value());
    NavigationController& navigation = *showInTab(playlists);
    ASSERT_TRUE(loaded(*playlists));
    advance(1);
    EXPECT_EQ(fake.library().queries("playlists").size(), 1u);
    fake.library().changeContent([](FakeLibraryContent& content) {
        content.playlists.push_back({10, "Morning", "file:///srv/media/state/playlists/Morning.m3u", {7, 8}});
    });
    playlists->didSelectRowAtIndexPath(playlists->tableView(), pathOfName(*playlists, "playlist", "Evening"));
    ASSERT_TRUE(dynamic_cast<BVPlaylistsTracks*>(navigation.topViewController()));
    advance(1);
    fake.library().clearRecords();

    navigation.popViewControllerAnimated(false);
    EXPECT_EQ(playlists->count(), 1) << "the rows stay while the list reloads";
    ASSERT_TRUE(loadUntil([&] { return playlists->count() == 2 && !playlists->list()->isSorting(); }));
    EXPECT_EQ(fake.library().queries("playlists").size(), 1u);
}

// The playlist's own menu offers its deletion only for an item, while play
// is allowed; choosing it sends the deletion with the menu's words.
TEST_F(CatalogueScreensTest, APlaylistsMenuDeletesItOnlyForAnItemWhilePlayIsAllowed) {
    auto playlists = std::make_shared<BVPlaylists>("", Value());
    showInTab(playlists);
    Value evening = item({{"playlist_id", 9}});
    Value params = item({{"menu", "track"}, {"menu_all", "1"}, {"isContextMenu", "1"}, {"playlist_id", 9}});
    Value deletion = item({{"text", "Delete Playlist\nEvening"},
                           {"actions", item({{"go", item({{"cmd", words({"jiveplaylists", "delete"})},
                                                          {"params", params}})}})}});
    BVMenu* menu = shownPlaylistMenu(*playlists, evening);
    ASSERT_TRUE(menu);
    Value row = customRows(menu).objectAtIndex(0);
    EXPECT_EQ(row["text"], deletion["text"]);
    EXPECT_EQ(row["actions"], deletion["actions"]);
    fake.library().clearRecords();
    sentBy([&] { menu->didSelectRowAtIndexPath(menu->tableView(), pathOfName(*menu, "text", "Delete Playlist\nEvening")); });
    std::vector<FakeLibraryQuery> sent = fake.library().queries("jiveplaylists delete");
    ASSERT_EQ(sent.size(), 1u);
    // The menu's own words (range, its idiom) come with them.
    for (const char* word : {"menu:track", "menu_all:1", "isContextMenu:1", "playlist_id:9"})
        EXPECT_TRUE(sent[0].words.containsObject(Value(word))) << word;
    playlists->contextMenuPopover()->dismissPopoverAnimated(false);

    EXPECT_FALSE(customRows(shownPlaylistMenu(*playlists, item({}))));
    playlists->contextMenuPopover()->dismissPopoverAnimated(false);
    AppState::add(Value(1), Value("partyModeEnabled"));
    EXPECT_FALSE(customRows(shownPlaylistMenu(*playlists, evening)));
}

// A server before 7.4 has no context menus: no deletion either.
class CatalogueScreensOldServerTest : public CatalogueScreensTest {
protected:
    void SetUp() override {
        FakeServerInfo info = fake.playerModel().serverInfo();
        info.version = "7.3";
        fake.playerModel().setServerInfo(info);
        CatalogueScreensTest::SetUp();
    }
};

TEST_F(CatalogueScreensOldServerTest, APlaylistsMenuOffersNoDeletion) {
    ASSERT_TRUE(runUntil([&] { return server->version() == "7.3"; }));
    auto playlists = std::make_shared<BVPlaylists>("", Value());
    showInTab(playlists);
    playlists->createContextMenu(item({{"playlist_id", 9}}), Value("playlist"), Value("Evening"), IndexPath{0, 0});
    ASSERT_TRUE(popoverScreen(*playlists));
    EXPECT_FALSE(customRows(dynamic_cast<BVMenu*>(popoverScreen(*playlists))));
}

// A saved playlist's row takes only its own album's cover, and a row
// without artwork shows none, whatever its cell showed before.
TEST_F(CatalogueScreensTest, APlaylistRowTakesOnlyItsOwnAlbumsCover) {
    Value rows = words({item({{"id", 4}, {"title", "Study in A"}, {"album_id", 2}, {"playlist index", 0}}),
                        item({{"id", 99}, {"title", "Stream"}, {"playlist index", 1}})});
    fake.scriptCommand({"playlists", "tracks"}, item({{"count", 2}, {"playlisttracks_loop", rows}}));
    auto screen = shown<BVPlaylistsTracks>("Evening", evening(), 0x200000);
    TableView& table = screen->tableView();
    auto artworkAt = [&](const IndexPath& path) {
        TableViewCell* cell = table.cellForRowAtIndexPath(path);
        auto* view = cell ? dynamic_cast<HVImageControl*>(cell->viewWithTag(BVTracks::kArtworkTag)) : nullptr;
        return view ? view->image() : std::shared_ptr<DrawableImage>();
    };
    IndexPath album = screen->list()->indexPathForRow(0, screen->offsetItem()).value();
    IndexPath none = screen->list()->indexPathForRow(1, screen->offsetItem()).value();
    ASSERT_TRUE(table.cellForRowAtIndexPath(none));
    EXPECT_FALSE(artworkAt(none));

    auto cover = std::make_shared<Image>(4, 4, std::vector<uint8_t>(64, 200));
    screen->announceImageLoaded(cover, 0, Value("0"));
    EXPECT_FALSE(artworkAt(none));
    screen->announceImageLoaded(cover, 0, Value("2"));
    ASSERT_TRUE(artworkAt(album));
    EXPECT_EQ(artworkAt(album)->image(), cover);
    EXPECT_FALSE(artworkAt(none));

    // The row with the cover's cell now shows the row without artwork.
    TableViewCell& reused = *table.cellForRowAtIndexPath(album);
    screen->configureCell(reused, none);
    auto* view = dynamic_cast<HVImageControl*>(reused.viewWithTag(BVTracks::kArtworkTag));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->image());
}

}  // namespace
}  // namespace hv
