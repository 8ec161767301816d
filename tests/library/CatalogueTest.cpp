/*
 * Checks how the shared master lists of albums, artists, genres and playlists are stored,
 * restored, reloaded and invalidated, against a fake server whose content and request log the
 * cases control. A typical case fills the fake library, loads a master until it is complete, calls
 * storeList, drops the class state and asks for the master again. What survives such a restart
 * lies in document files and in AppState values, and several cases read these directly. Because
 * masters and servers are class state, the fixture empties the store before a case and releases
 * the masters after it.
 */
#include <gtest/gtest.h>

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVArtists.h"
#include "Classes/library/HVGenres.h"
#include "Classes/library/HVPlaylists.h"
#include "Classes/library/HVSortedAlbums.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DocumentFiles.h"
#include "LibraryTestSupport.h"
#include "Platform/Storage/FileSystem.h"

namespace hv {
namespace {

bool isStored(const std::string& file) {
    return DocumentFiles::read(file).has_value();
}

// The catalogue masters against the fake library, across "runs": a new run
// forgets the servers and the masters but keeps the stored state.
class CatalogueTest : public LibraryTest {
protected:
    // Each case starts with nothing stored, also when the cases share a process.
    void SetUp() override {
        // These names serve both as file names and as AppState keys, so each is cleared in both
        // places. A leftover would let a master start with rows the case never loaded.
        for (const char* file : {"HVCacheAlbums", "HVCacheSortedAlbums", "HVCacheArtists", "HVCacheGenres", "HVCachePlaylists"}) {
            DocumentFiles::remove(file);
            AppState::remove(Value(file));
        }
        // Two cases depend on absent values here: one expects no artist hash before a list is
        // stored, and expects stored playlists to stay hidden until their setting is added.
        for (const char* key : {"ArtistCacheHash", "cachePlaylists", "serverinfo"})
            AppState::remove(Value(key));
        // The base set-up runs last, so that whatever it starts finds the store already empty.
        LibraryTest::SetUp();
    }
    void TearDown() override {
        releaseMasters();
        LibraryTest::TearDown();
    }
    // Drops the lists in memory only. Files and AppState values stay, which is what lets a master
    // made afterwards show rows at once.
    static void releaseMasters() {
        HVAlbums::resetClassStateForTesting();
        HVSortedAlbums::releaseMaster();
        HVArtists::releaseMaster();
        HVGenres::releaseMaster();
        HVPlaylists::releaseMaster();
    }
    // List pointers taken before this call must be fetched again, as the masters behind them are
    // released. It ends connected, so a case about the time before the subscription has to repeat
    // the resets without connect().
    void newRun() {
        releaseMasters();
        HVPlayer::resetClassStateForTesting();
        HVServer::resetClassStateForTesting();
        connect();
    }
    // Both conditions are needed: a list can have all its rows and still be sorting, and its row
    // order is not settled until that ends.
    bool complete(HVBaseList* list) {
        return loadUntil([&] { return list->state() == HVBaseList::StateComplete && !list->isSorting(); });
    }
    // A restored list gets here when the server's answer confirms its stored rows, whereas a full
    // load ends in StateComplete.
    bool unchanged(HVBaseList* list) {
        return loadUntil([&] { return list->state() == HVBaseList::StateUnchanged; });
    }
};

// The request log is the proof: one request for the first 100 rows means that the other 150 of the
// 250 came from the store.
TEST_F(CatalogueTest, ASecondRunShowsTheStoredRowsAtOnceAndLoadsOnlyTheFirstPage) {
    fake.library().makeAlbums(250);
    HVBaseList* albums = HVAlbums::albumsMaster().get();
    ASSERT_TRUE(complete(albums));
    EXPECT_TRUE(HVAlbums::storeList());

    newRun();
    fake.library().clearRecords();
    albums = HVAlbums::albumsMaster().get();
    EXPECT_EQ(albums->count(), 250) << "at once";
    // Rows are present but the server has not confirmed them yet, hence neither of the two final
    // states.
    EXPECT_EQ(albums->state(), HVBaseList::StateAdded);
    ASSERT_TRUE(unchanged(albums));
    // Gives a late page request time to appear. Without it the log could hold one page merely
    // because the next had not been asked for yet.
    advance(5.0);
    EXPECT_EQ(fake.library().pages("albums"), (std::vector<std::pair<int, int>>{{0, 100}}));
    EXPECT_EQ(albums->count(), 250);

    // A changed count reloads every page.
    newRun();
    fake.library().setAlbumCount(260);
    fake.library().clearRecords();
    albums = HVAlbums::albumsMaster().get();
    ASSERT_TRUE(complete(albums));
    EXPECT_EQ(albums->count(), 260);
    // 260 rows in pages of 100 take three requests, the last one for 60 rows.
    EXPECT_EQ(fake.library().pages("albums").size(), 3u);
}

// A start makes its masters before the stream is subscribed: they ask as soon
// as it is, the clock standing still, and a library the subscription's status
// finds changed reloads them whole, though as many rows as stored.
TEST_F(CatalogueTest, MastersMadeBeforeTheSubscriptionAskWhenItComesAndHearTheLibraryChanged) {
    fake.library().makeAlbums(250);
    HVBaseList* albums = HVAlbums::albumsMaster().get();
    ASSERT_TRUE(complete(albums));
    ASSERT_TRUE(HVAlbums::storeList());

    // Every id moves by 1000 while the number of albums stays 250, so comparing counts cannot
    // reveal the change.
    fake.library().changeContent([](FakeLibraryContent& content) {
        for (FakeAlbum& album : content.albums) album.id += 1000;
    });
    // One song more in the server's info is the sign by which the client can notice the new
    // content.
    FakeServerInfo info = fake.playerModel().serverInfo();
    info.songs += 1;
    fake.playerModel().setServerInfo(info);
    // The steps of newRun without its connect(), so that the master can be made while there is no
    // subscription.
    releaseMasters();
    HVPlayer::resetClassStateForTesting();
    HVServer::resetClassStateForTesting();
    fake.library().clearRecords();
    server = HVServer::initWithURLString(fake.baseURL());
    HVServer::setCurrentServer(server.get());
    albums = HVAlbums::albumsMaster().get();
    // Guards the premise: with a subscription already there, the rest would only test the usual
    // order.
    ASSERT_FALSE(server->hasSubscription());
    EXPECT_EQ(albums->count(), 250) << "the stored rows, at once";

    ASSERT_TRUE(runUntil([&] { return !fake.library().pages("albums").empty(); }));
    ASSERT_TRUE(loadUntil([&] { return albums->state() == HVBaseList::StateComplete && !albums->isSorting(); }));
    EXPECT_EQ(albums->count(), 250);
    // The count is 250 before and after, so only the shifted id shows that this row was reloaded.
    EXPECT_GT(albums->entryForRow(0)["id"].longLongValue(), 1000);
}

TEST_F(CatalogueTest, AnotherServersStoredRowsAreNeverShownAndOnlyTheMasterRebinds) {
    fake.library().makeAlbums(40);
    HVBaseList* albums = HVAlbums::albumsMaster().get();
    ASSERT_TRUE(complete(albums));
    ASSERT_TRUE(HVAlbums::storeList());
    std::string first = server->urlIdentity();
    // The stored rows are bound to a server: AppState keeps that server's URL identity under the
    // list's cache name.
    EXPECT_EQ(AppState::get(Value("HVCacheAlbums")), Value(first));

    FakeMusicServer other;
    ASSERT_TRUE(other.start());
    other.library().makeAlbums(7);
    other.playerModel().activate();
    newRun();
    // newRun has connected to the first server again, so this switches servers within the run.
    auto otherServer = HVServer::initWithURLString(other.baseURL());
    HVServer::setCurrentServer(otherServer.get());
    ASSERT_TRUE(runUntil([&] { return otherServer->notificationStream()->isSubscribed(); }));

    // A list of one artist's albums is no master: it leaves the binding alone.
    ListOwner owner;
    auto oneArtist = HVBaseList::initWithCriterion<HVAlbums>(Value::dictionary({{"artist_id", 1}}), SortAlbum, &owner,
                                                             owner.action(), 10);
    EXPECT_EQ(AppState::get(Value("HVCacheAlbums")), Value(first));

    albums = HVAlbums::albumsMaster().get();
    EXPECT_EQ(albums->count(), 0) << "the first server's rows are not shown";
    // The binding moves as soon as the master is made, before any row of the second server has
    // arrived.
    EXPECT_EQ(AppState::get(Value("HVCacheAlbums")), Value(otherServer->urlIdentity()));
    ASSERT_TRUE(complete(albums));
    EXPECT_EQ(albums->count(), 7);
    // The second fake server is local to this case, so the lists and class state tied to it are
    // dropped first and it stops last.
    oneArtist.reset();
    releaseMasters();
    HVServer::resetClassStateForTesting();
    other.stop();
}

TEST_F(CatalogueTest, ChangedArtistsReloadWholeAndMarkTheOtherCataloguesInvalid) {
    fake.library().makeAlbums(30);
    HVBaseList* artists = HVArtists::artistsMaster().get();
    // The genres master has to exist before the artists change, or nothing would be there to hear
    // the invalidation.
    HVBaseList* genres = HVGenres::genresMaster().get();
    ASSERT_TRUE(complete(artists));
    ASSERT_TRUE(complete(genres));
    ASSERT_TRUE(HVArtists::storeList());
    std::string hash = AppState::get(Value("ArtistCacheHash")).stringValue();
    EXPECT_EQ(hash.size(), 40u);

    // Other artists, as many as before: the hash tells.
    fake.library().changeContent([](FakeLibraryContent& content) {
        for (FakeArtist& artist : content.artists) artist.id += 1000;
        // Albums shift by the same 1000 as the artists, so each still points at its own artist.
        for (FakeAlbum& album : content.albums) album.artistId += 1000;
    });
    fake.library().clearRecords();
    // Only the artists are refreshed. With the log just cleared, a genres request further down can
    // therefore come only from the invalidation.
    artists->refreshList(2);
    ASSERT_TRUE(loadUntil([&] { return artists->entryForRow(0)["id"].longLongValue() > 1000 && !artists->isSorting(); }));
    EXPECT_EQ(artists->count(), 10);
    EXPECT_NE(HVArtists::artistHash(), hash);
    // The genres master heard the invalidation and loaded again.
    ASSERT_TRUE(loadUntil([&] { return !fake.library().pages("genres").empty(); }));
    EXPECT_EQ(server->cacheInfo() & 1, 0);
}

TEST_F(CatalogueTest, OnlyCompleteMastersAreStoredAndPlaylistsNeedTheirSetting) {
    fake.library().makeAlbums(600);
    HVBaseList* artists = HVArtists::artistsMaster().get();
    ASSERT_TRUE(loadUntil([&] { return artists->count() > 0; }));
    // Guards the premise: if all artists had come in one answer, the refusal to store an
    // incomplete list would go untested.
    ASSERT_LT(artists->count(), artists->numentries());
    EXPECT_FALSE(HVArtists::storeList()) << "incomplete";
    EXPECT_FALSE(isStored("HVCacheArtists"));
    EXPECT_TRUE(AppState::get(Value("ArtistCacheHash")).isNil()) << "no hash without its list";

    HVBaseList* playlists = HVPlaylists::playlistsMaster().get();
    ASSERT_TRUE(complete(playlists));
    // Storing succeeds without the setting; it is showing the stored rows that depends on it.
    EXPECT_TRUE(HVPlaylists::storeList());
    newRun();
    EXPECT_EQ(HVPlaylists::playlistsMaster()->count(), 0) << "\"cachePlaylists\" is off";
    // The stored rows are taken up when a master is made, so the one made with the setting off has
    // to go before the setting can show.
    HVPlaylists::releaseMaster();
    AppState::add(Value::boolean(true), Value("cachePlaylists"));
    EXPECT_GT(HVPlaylists::playlistsMaster()->count(), 0);
}

TEST_F(CatalogueTest, AlbumsInArtistOrderShowTheAlbumMastersRows) {
    fake.library().makeAlbums(20);
    HVBaseList* albums = HVAlbums::albumsMaster().get();
    HVBaseList* sorted = HVSortedAlbums::sortedAlbumsMaster().get();
    ASSERT_TRUE(complete(albums));
    ASSERT_TRUE(complete(sorted));
    // The qualified call bypasses the override and returns the list's own short row. The plain
    // call below returns the album master's row for the same id.
    Value shortRow = sorted->HVBaseList::entryForRow(0);
    Value full = sorted->entryForRow(0);
    EXPECT_EQ(full["id"], shortRow["id"]);
    EXPECT_TRUE(full["artwork_track_id"] || full["album"]);
    EXPECT_FALSE(shortRow["year"]);

    struct Listener : ListListener {} screen;
    Registration albumsToo = HVAlbums::masterList()->registerMasterNotifier(&screen, ListEventImageLoaded);
    Registration sortedToo = sorted->registerMasterNotifier(&screen, ListEventNew);
    // The screen listens at both masters, and one call on the sorted list has to remove it from
    // both.
    sorted->unregisterNotifiersForTarget(&screen);
    EXPECT_EQ(HVAlbums::catalogue().listeners().maskFor(&screen), 0u);
    EXPECT_EQ(HVSortedAlbums::catalogue().listeners().maskFor(&screen), 0u);
}

// The albums in artist order come with the server's index texts: they take
// its index from their own rows, also while the album master, whose rows
// they show, has not loaded the album probed. Otherwise their letters would
// read the artists of rows that have none, all in one section.
TEST_F(CatalogueTest, AlbumsInArtistOrderTakeTheServersIndexBeforeTheAlbumMasterHasTheirRows) {
    fake.library().makeAlbums(1000);
    HVBaseList* albums = HVAlbums::albumsMaster().get();
    HVBaseList* sorted = HVSortedAlbums::sortedAlbumsMaster().get();
    // Stops at the first sorted rows, while most of the 1000 albums are still to come. The
    // assertion on the album master below confirms that it lacks the probed one.
    ASSERT_TRUE(loadUntil([&] { return sorted->count() > 0 && !sorted->isSorting(); }));
    Value probed = sorted->HVBaseList::entryForRow(3);
    ASSERT_TRUE(probed["textkey"]);
    ASSERT_FALSE(albums->entryForID(probed["id"])) << "the album master has not reached the probed row";
    // The row exists in the sorted list, yet the lookup yields nothing, because it goes through
    // the album master.
    EXPECT_FALSE(sorted->entryForRow(3));

    EXPECT_EQ(sorted->sort(), SortServerIndexed);
}

}  // namespace
}  // namespace hv
