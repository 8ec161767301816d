/*
 * Runs the album artwork service against a fake music server and checks when a cover comes from
 * the network, from memory or from disk. A look-up returns at once with what is there, often a
 * placeholder, and queues a request; the picture reaches the listener later on the main thread.
 * Tests therefore ask, wait on the listener's record and ask again, and the fake server's request
 * counts tell a download from a cached answer. The service keeps its state class-wide, so the
 * fixture resets it and clears the disk caches around the tests. Answers from disk also wait for
 * the test clock to be moved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Classes/server/HVNotificationStream.h"
#include "Platform/Image/Image.h"
#include "Platform/Storage/FileSystem.h"
#include "LibraryTestSupport.h"
#include "tests/server/ArtworkTestSupport.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeHttpResponses.h"
#include "tests/support/FakeImages.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

std::string temporaryPath(const std::string& name) { return FileSystem::joinPath(FileSystem::temporaryDirectory(), name); }

// What the album listeners hear, on the main thread.
struct CoverListener : ListListener {
    struct Cover {
        std::shared_ptr<Image> image;
        int row;
        // For a picture asked for by URL, this holds that URL.
        Value albumId;
    };
    struct TrackCover {
        std::shared_ptr<Image> image;
        Value trackId;
        Value albumId;
    };
    // Counted rather than flagged, so that a second load in the same test can be told from the
    // first.
    void announceListComplete(HVBaseList*) override { ++completions; }
    void announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) override {
        // The lists have no lock: the tests read them on the main thread, so they must be filled
        // there too.
        EXPECT_TRUE(RunLoop::isMainThread());
        covers.push_back({image, row, albumId});
    }
    void announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                  const Value& albumId) override {
        EXPECT_TRUE(RunLoop::isMainThread());
        trackCovers.push_back({image, trackId, albumId});
    }
    // Whether a cover was heard for the album, its id a number or a text.
    bool heard(int album) const {
        return std::any_of(covers.begin(), covers.end(),
                           [&](const Cover& cover) { return cover.albumId.description() == std::to_string(album); });
    }

    std::vector<Cover> covers;
    std::vector<TrackCover> trackCovers;
    int completions = 0;
};

// A fresh artwork service, fresh disk caches, a listener of the album lists.
class ArtworkServiceTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        HVAlbums::resetClassStateForTesting();
        // Files left by an earlier test would answer from disk and throw the request counts off.
        for (const char* cache : {"artcache", "netcache"}) fs::remove_all(temporaryPath(cache));
        // Just the three events the listener records. The registration holds through a later class
        // reset: the id index test resets halfway and goes on waiting for completions.
        listening = HVAlbums::catalogue().listeners().registerNotifier(
            &listener, ListEventComplete | ListEventImageLoaded | ListEventTrackImageLoaded);
    }
    void TearDown() override {
        // The listener goes first so that nothing is announced to it while the service is taken
        // down. The loader thread is then left to settle before the base fixture ends.
        listening.reset();
        HVAlbums::resetClassStateForTesting();
        settleLoaderThread();
        ServerTest::TearDown();
    }

    // Many covers take long on a loaded machine, but each comes in its turn:
    // the wait lasts while they keep coming.
    bool coversHeard(size_t count) {
        // Each round waits for one more cover than there is, which gives every cover its own time
        // limit. For a count of 5 with 3 heard, it waits for the fourth and then the fifth, and
        // gives up when a round brings none. The count is the total since the test began, not the
        // number of new covers.
        for (size_t heard = listener.covers.size(); heard < count; heard = listener.covers.size())
            if (!runUntil([&] { return listener.covers.size() > heard; })) return false;
        return true;
    }
    // Covers from the disk come after a short delay of the clock.
    bool coversHeardFromDisk(size_t count) {
        // The loader thread has to settle before the clock moves; a delayed answer set up after
        // the advance would not come due.
        settleLoaderThread();
        clock->advance(HVBrowseArtworkLoader::kLocalAnswerDelay);
        return coversHeard(count);
    }

    CoverListener listener;
    // Declared after the listener, so it is destroyed before it and does not outlast the object it
    // points to.
    Registration listening;
};

// Images by URL with no current server: no loader is made, so every
// request stays in the queue.
TEST_F(ArtworkServiceTest, AskingAgainMovesOnlyARequestFromPlaceFiveOnToTheHead) {
    auto url = [](int n) { return Value("http://127.0.0.1:1/icon" + std::to_string(n) + ".png"); };
    // The placeholder depends on the flags: the radio image by default, the big one when the last
    // flag is false, and none at all when the third argument is false.
    EXPECT_EQ(HVAlbums::getArtworkWithIDorURL(url(0), true), HVAlbums::radioImage());
    EXPECT_EQ(HVAlbums::getArtworkWithIDorURL(url(1), true, true, false), HVAlbums::bigImage());
    EXPECT_EQ(HVAlbums::getArtworkWithIDorURL(url(2), true, false), nullptr);
    for (int n = 3; n < 7; ++n) HVAlbums::getArtworkWithIDorURL(url(n), true);
    // A new request goes to the head, so the queue reads in the reverse order of asking.
    const std::vector<Value> queued = {url(6), url(5), url(4), url(3), url(2), url(1), url(0)};
    ASSERT_EQ(HVAlbums::queuedKeys(), queued);

    // Asks for places 0 to 4 from the front; had one of them been moved, the order would differ.
    for (int n = 6; n >= 2; --n) HVAlbums::getArtworkWithIDorURL(url(n), true);
    EXPECT_EQ(HVAlbums::queuedKeys(), queued) << "places 0 to 4 stay";

    // url(1) is at place 5 and goes to the head. That leaves url(0) at place 6, so it moves as
    // well when asked for next.
    HVAlbums::getArtworkWithIDorURL(url(1), true);
    EXPECT_EQ(HVAlbums::queuedKeys(), (std::vector<Value>{url(1), url(6), url(5), url(4), url(3), url(2), url(0)}));
    HVAlbums::getArtworkWithIDorURL(url(0), true);
    EXPECT_EQ(HVAlbums::queuedKeys(), (std::vector<Value>{url(0), url(1), url(6), url(5), url(4), url(3), url(2)}));
}

TEST_F(ArtworkServiceTest, ATrackIdAsNumberOrTextIsOneEntry) {
    EXPECT_FALSE(HVAlbums::getAlbum4Track(42));
    HVAlbums::setTrackToAlbum(42, 7);
    // Stored under the number 42 and found by the text "42"; the album set as the number 7 comes
    // back as text.
    EXPECT_EQ(HVAlbums::getAlbum4Track("42"), Value("7"));
    HVAlbums::setTrackToAlbum("42", "8");
    // Shows that the text form overwrote the entry: with two entries, the number would still give
    // 7.
    EXPECT_EQ(HVAlbums::getAlbum4Track(42), Value("8"));
}

// The album list of the fake music server, its streaming connection up.
class AlbumArtworkTest : public ArtworkServiceTest {
protected:
    void SetUp() override {
        ArtworkServiceTest::SetUp();
        ASSERT_TRUE(fake.start());
        fake.library().makeAlbums(albumCount);
        server = HVServer::initWithURLString(fake.baseURL());
        // Tests start with the connection up, so that waiting for it does not mix with waiting for
        // covers.
        ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isSubscribed(); }));
    }
    void TearDown() override {
        // The service and its loader thread are wound down while the fake server still runs; the
        // fake stops last.
        ArtworkServiceTest::TearDown();
        fake.stop();
    }

    // The album master, loaded page by page until its listeners hear it is complete.
    HVBaseList* loadMaster() {
        // Taken before the load starts, so that the wait ends on this load's completion and not on
        // an earlier one.
        int completions = listener.completions;
        // The plain pointer does not keep the master alive. After a class reset it has to be
        // fetched again, as the id index test does by loading anew.
        HVBaseList* master = HVAlbums::albumsMaster().get();
        EXPECT_TRUE(loadUntil(fake, *server, *clock, [&] { return listener.completions > completions; }));
        EXPECT_EQ(master->state(), HVBaseList::StateComplete);
        return master;
    }
    static std::string coverPath(int album) {
        // The size is part of the name: the loader asks for a 150 by 150 version, and the fake
        // server counts requests under that path.
        return "/music/" + FakeLibraryContent::generatedAlbum(album).artworkTrackId + "/cover_150x150_f";
    }
    int imageRequests() { return int(fake.library().imageRequests().size()); }

    // SetUp() has already made this many albums, so a test that needs more sets it and calls
    // makeAlbums() again.
    int albumCount = 12;
    FakeMusicServer fake;
    std::shared_ptr<HVServer> server;
};

TEST_F(AlbumArtworkTest, CoversArriveThroughTheQueueAndThenFromMemoryOrDisk) {
    HVBaseList* master = loadMaster();
    // The first five covers of the list come by themselves.
    ASSERT_TRUE(coversHeard(HVAlbums::kPrefetchedCovers));
    EXPECT_EQ(listener.covers.size(), HVAlbums::kPrefetchedCovers);
    for (const auto& cover : listener.covers) {
        ASSERT_TRUE(cover.image);
        // The row announced with a cover must lead back to the same album, or a table would redraw
        // the wrong line.
        Value row = master->entryForRow(cover.row);
        EXPECT_TRUE(row.objectForKey("id").isEqual(cover.albumId));
        // Compares the pointers: the very image that was announced is handed out, with no new
        // request, as the count below confirms.
        EXPECT_EQ(HVAlbums::getArtworkWithID(cover.albumId), cover.image) << "from memory";
    }
    EXPECT_EQ(imageRequests(), int(HVAlbums::kPrefetchedCovers));
    EXPECT_TRUE(HVAlbums::queuedKeys().empty());

    // One not loaded yet: the placeholder now, the cover soon.
    int album = 1;
    while (listener.heard(album) || album % 10 == 9) ++album;
    // The loop above passes over albums whose number ends in 9, which have no cover in the
    // generated library; waiting for one would never end.
    EXPECT_EQ(HVAlbums::getArtworkWithID(std::to_string(album)), HVAlbums::coverImage());
    ASSERT_TRUE(coversHeard(HVAlbums::kPrefetchedCovers + 1));
    // The id comes back in the form it was asked in, here a text. Asked for by id alone, the cover
    // is announced with row 0.
    EXPECT_EQ(listener.covers.back().albumId, Value(std::to_string(album)));
    EXPECT_EQ(listener.covers.back().row, 0);
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(album)), 1);

    // An album without cover keeps the placeholder and asks nothing.
    EXPECT_EQ(HVAlbums::getArtworkWithID(9), HVAlbums::coverImage());
    EXPECT_TRUE(HVAlbums::queuedKeys().empty());

    // Out of memory, the covers come from the disk.
    int requests = imageRequests();
    // Empties the memory but leaves the files on disk, so the same look-up has to succeed without
    // another request.
    HVAlbums::clearImageStack();
    EXPECT_EQ(HVAlbums::cachedImageCount(), 0u);
    // The disk is read in the background too, so the first answer is still the placeholder.
    EXPECT_EQ(HVAlbums::getArtworkWithID(album), HVAlbums::coverImage());
    // The prefetched covers, the one loaded singly and now this one from disk make the total.
    ASSERT_TRUE(coversHeardFromDisk(HVAlbums::kPrefetchedCovers + 2));
    EXPECT_TRUE(HVAlbums::getArtworkWithID(album));
    EXPECT_NE(HVAlbums::getArtworkWithID(album), HVAlbums::coverImage());
    EXPECT_EQ(imageRequests(), requests);
}

// Ids as the server sends them, numbers or texts: the id index orders them
// by value, and a lookup by either form finds the album.
TEST_F(AlbumArtworkTest, TheIdIndexOrdersIdsByValueWhetherNumbersOrTexts) {
    // Chosen so that the two orders differ: by value 1, 2, 3, 10, 11, 20, but as text 1, 10, 11,
    // 2, 20, 3. An index sorted one way and searched the other would miss some of them.
    const int ids[] = {10, 2, 1, 20, 3, 11};
    for (bool asTexts : {false, true}) {
        // Drops the master of the first round, so that the second really loads the ids as texts.
        HVAlbums::resetClassStateForTesting();
        fake.scriptCommand({"albums"}, [&](const FakeCommand&) {
            Value rows = Value::array();
            for (int id : ids)
                rows.addObject(Value::dictionary({{"id", asTexts ? Value(std::to_string(id)) : Value(id)},
                                                  {"album", "Album " + std::to_string(id)}}));
            return FakeReply::result(Value::dictionary({{"count", int(std::size(ids))}, {"albums_loop", rows}}));
        });
        HVBaseList* master = loadMaster();
        for (int id : ids) {
            for (const Value& asked : {Value(id), Value(std::to_string(id))}) {
                Value row = master->entryForID(asked);
                ASSERT_TRUE(row) << asked.description() << (asTexts ? " among texts" : " among numbers");
                EXPECT_EQ(row.objectForKey("album"), Value("Album " + std::to_string(id)));
            }
        }
        // One id below the range, one in a gap and one beyond the end, the places where a search
        // in a sorted index can go astray.
        for (int missing : {0, 4, 99}) EXPECT_FALSE(master->entryForID(missing)) << missing;
        // The script refers to this round's variables, so it has to go before the round ends.
        fake.clearScriptedCommands();
    }
}

TEST_F(AlbumArtworkTest, ATrackCoverIsLookedUpOnceThroughTheSongInformation) {
    loadMaster();
    ASSERT_TRUE(coversHeard(HVAlbums::kPrefetchedCovers));
    // Track 41 is on album 4.
    EXPECT_EQ(HVAlbums::getArtworkWithTrackID(41), HVAlbums::coverImage());
    // The track's album is not known yet, so the service first asks the server for it and then
    // loads the picture; both steps end in this one announcement.
    ASSERT_TRUE(runUntil([&] { return !listener.trackCovers.empty(); }));
    std::vector<FakeLibraryQuery> asked = fake.library().queries("songinfo");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].words, Value::array({"songinfo", 0, 100, "track_id:41", "tags:e"}));
    EXPECT_EQ(listener.trackCovers[0].trackId, Value("41"));
    EXPECT_EQ(listener.trackCovers[0].albumId, Value("4"));
    EXPECT_TRUE(listener.trackCovers[0].image);
    EXPECT_EQ(HVAlbums::getAlbum4Track("41"), Value("4"));

    // Known now: no second query, and the album's cover follows.
    HVAlbums::getArtworkWithTrackID("41");
    // With the album known, the request is an ordinary one for album 4 and is announced as an
    // album cover. The track cover count therefore stays at 1 below.
    ASSERT_TRUE(runUntil([&] { return listener.heard(4); }));
    EXPECT_NE(HVAlbums::getArtworkWithTrackID(41), HVAlbums::coverImage());
    EXPECT_EQ(fake.library().queries("songinfo").size(), 1u);
    EXPECT_EQ(listener.trackCovers.size(), 1u);
}

// A cover that fails is tried once more and then dropped, and the covers
// behind it still come.
TEST_F(AlbumArtworkTest, FailedCoversAreTriedOnceMoreAndHoldNothingBack) {
    loadMaster();
    ASSERT_TRUE(coversHeard(HVAlbums::kPrefetchedCovers));
    // Of the 12 albums, number 9 has no cover and five were prefetched, which leaves six waiting.
    std::vector<int> waiting;
    for (int album = 1; album <= albumCount; ++album)
        if (album % 10 != 9 && !listener.heard(album)) waiting.push_back(album);
    ASSERT_GE(waiting.size(), 5u);
    int broken = waiting[0];
    fake.library().setArtworkBroken(FakeLibraryContent::generatedAlbum(broken).artworkTrackId);
    // An image by URL that the server does not have.
    std::string missing = fake.baseURL() + "music/0000dead/cover.png";
    HVAlbums::getArtworkWithID(broken);
    // The size goes in before the extension, so cover.png is requested as cover_150x150_f.png, the
    // path counted below.
    HVAlbums::getArtworkWithIDorURL(missing, true);
    for (size_t i = 1; i < waiting.size(); ++i) HVAlbums::getArtworkWithID(waiting[i]);

    // All but the broken one: 5 + 6 - 1 = 10. The missing image by URL is not in this sum, as it
    // was never counted as waiting.
    size_t expected = HVAlbums::kPrefetchedCovers + waiting.size() - 1;
    // Both failing pictures must have had their second try and the queue must be empty; the good
    // covers alone could be complete earlier.
    ASSERT_TRUE(runUntil([&] {
        return listener.covers.size() == expected && HVAlbums::queuedKeys().empty() &&
               fake.library().imageRequestCount("/music/0000dead/cover_150x150_f.png") == 2 &&
               fake.library().imageRequestCount(coverPath(broken)) == 2;
    }));
    // Gives a third try the chance to show itself before the counts are checked again.
    settleLoaderThread();
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(broken)), 2);
    EXPECT_EQ(fake.library().imageRequestCount("/music/0000dead/cover_150x150_f.png"), 2);
    // A failure is not remembered: the new look-up queues the cover afresh, which makes the third
    // request.
    EXPECT_EQ(HVAlbums::getArtworkWithID(broken), HVAlbums::coverImage()) << "asked for again, it is queued again";
    ASSERT_TRUE(runUntil([&] { return fake.library().imageRequestCount(coverPath(broken)) == 3; }));
}

// When no connection can be made the queue waits for the next look-up.
TEST_F(AlbumArtworkTest, AfterCannotConnectTheQueueWaitsForTheNextLookUp) {
    // Without a current server no loader is made, so the requests pile up in a known order.
    HVServer::setCurrentServer(nullptr);
    auto good = [&](int n) {
        std::string path = "/plugins/good" + std::to_string(n) + "_150x150_f.png";
        fake.library().serveImage(path, FakeImageFormat::Png, 20);
        return Value(fake.baseURL() + "plugins/good" + std::to_string(n) + ".png");
    };
    HVAlbums::getArtworkWithIDorURL(good(1), true);
    HVAlbums::getArtworkWithIDorURL(good(2), true);
    // Asked for last, these three stand ahead of the good ones, and no connection can be made for
    // them. From the head the queue is no/2, no/1, no/0, good 2, good 1.
    for (int n = 0; n < 3; ++n) HVAlbums::getArtworkWithIDorURL("file:///no/" + std::to_string(n) + ".png", true);
    HVServer::setCurrentServer(server.get());
    ASSERT_TRUE(runUntil([&] { return server->notificationStream()->isConnected(); }));
    // Starts the queue by hand, since a look-up would add a request of its own.
    HVAlbums::pushImageLoad();
    // The failures arise on the loader thread and are handled on the main one, so both have to run
    // out before the queue is read.
    settleLoaderThread();
    RunLoop::main().drain();
    // The three failing requests are gone, and the good ones behind them are untouched and
    // unasked.
    EXPECT_EQ(HVAlbums::queuedKeys(), (std::vector<Value>{good(2), good(1)}));
    EXPECT_EQ(imageRequests(), 0);

    // This look-up sets the queue going again, and the two left waiting come along with the new
    // one.
    HVAlbums::getArtworkWithIDorURL(good(3), true);
    ASSERT_TRUE(coversHeard(3));
    EXPECT_EQ(imageRequests(), 3);
}

TEST_F(AlbumArtworkTest, TheImageCacheKeepsTheLatestFiveHundredCovers) {
    // The test needs 501 covers and one album in ten has none. Albums 1 to 550 give 495 and 551 to
    // 556 the other six, so 560 are enough.
    albumCount = 560;
    fake.library().makeAlbums(albumCount);
    ASSERT_EQ(HVAlbums::cacheLimit(), 500u);
    std::vector<Value> urls;
    // Runs until there is one URL more than the cache holds.
    for (int album = 1; urls.size() <= HVAlbums::cacheLimit(); ++album) {
        std::string artId = FakeLibraryContent::generatedAlbum(album).artworkTrackId;
        if (!artId.empty()) urls.push_back(Value(fake.baseURL() + "music/" + artId + "/cover.png"));
    }
    // Loaded alone and first, so it is certain which cover is the oldest when the limit is passed.
    HVAlbums::getArtworkWithIDorURL(urls[0], true);
    ASSERT_TRUE(coversHeard(1));
    for (size_t i = 1; i < urls.size(); ++i) HVAlbums::getArtworkWithIDorURL(urls[i], true);
    ASSERT_TRUE(coversHeard(urls.size()));
    EXPECT_EQ(HVAlbums::cachedImageCount(), 500u);
    // This look-up misses and so also queues the cover again, which the wait below relies on.
    EXPECT_EQ(HVAlbums::getArtworkWithIDorURL(urls[0], true), HVAlbums::radioImage()) << "the first went";
    EXPECT_NE(HVAlbums::getArtworkWithIDorURL(urls[1], true), HVAlbums::radioImage());

    // Asked for again, it comes again (from the disk), and stays within the bound.
    ASSERT_TRUE(coversHeardFromDisk(urls.size() + 1));
    EXPECT_EQ(listener.covers.back().albumId, urls[0]);
    EXPECT_NE(HVAlbums::getArtworkWithIDorURL(urls[0], true), HVAlbums::radioImage());
    // The returning cover pushed another one out, so the count stays at the limit.
    EXPECT_EQ(HVAlbums::cachedImageCount(), 500u);
    // Still 501 requests: the cover that came back was read from disk.
    EXPECT_EQ(imageRequests(), int(urls.size()));
}

// A server that answers with pictures far larger than asked for: a cover
// is kept at the thumbnail's size, and unscaled pictures only as far as the
// cache's byte limit holds them.
TEST_F(AlbumArtworkTest, TheImageCacheKeepsCoversScaledAndStaysWithinItsByteLimit) {
    constexpr int kEdge = 1024;
    std::string large = FakeHttpResponses::file(
        "image/png", FakeImages::encode(FakeImageFormat::Png, kEdge, kEdge, {90, 90, 200}), Clock::shared().date());
    fake.library().serveResponse("/plugins/huge_150x150_f.png", large);
    HVAlbums::getArtworkWithIDorURL(fake.baseURL() + "plugins/huge.png", true);
    ASSERT_TRUE(coversHeard(1));
    std::shared_ptr<Image> cover = HVAlbums::getArtworkWithIDorURL(fake.baseURL() + "plugins/huge.png", true);
    // The server sent 1024 pixels a side despite the size in the name, so the scaling was done on
    // this side.
    EXPECT_EQ(cover->width(), HVBrowseArtworkLoader::kThumbnailEdge);
    // This is the sole image in memory, so the cache's total must be exactly its pixels.
    EXPECT_EQ(HVAlbums::cachedImageBytes(), cover->pixels().size());

    // A decoded picture takes 1024 * 1024 * 4 = 4,194,304 bytes. This makes four more than the
    // limit can hold, so some have to go whatever the limit is.
    const size_t pictures = HVAlbums::kCacheByteLimit / (size_t(kEdge) * kEdge * 4) + 4;
    std::vector<Value> urls;
    for (size_t n = 0; n < pictures; ++n) {
        std::string path = "/plugins/large" + std::to_string(n);
        fake.library().serveResponse(path, large);
        // The base URL ends in a slash, so the one at the start of the path is dropped.
        urls.push_back(Value(fake.baseURL() + path.substr(1)));
    }
    // With the last flag false the picture is wanted unscaled, and the URL is requested as it
    // stands, without a size in the name.
    for (const Value& url : urls) HVAlbums::getArtworkWithIDorURL(url, true, true, false);
    ASSERT_TRUE(coversHeard(1 + pictures));
    EXPECT_LE(HVAlbums::cachedImageBytes(), HVAlbums::kCacheByteLimit);
    EXPECT_LT(HVAlbums::cachedImageCount(), pictures);
    // These were asked for by URL, so the id announced is the URL to look up again.
    Value newest = listener.covers.back().albumId;
    EXPECT_EQ(HVAlbums::getArtworkWithIDorURL(newest, true, true, false)->width(), kEdge) << "the latest stays";
}

// The album covers on disk go whole, the image-URL cache one bucket of 256,
// also while an earlier removal has not finished.
TEST_F(AlbumArtworkTest, ClearingTheAlbumListClearsTheDiskCaches) {
    HVBaseList* master = loadMaster();
    ASSERT_TRUE(coversHeard(HVAlbums::kPrefetchedCovers));
    // The covers are written to disk on the loader thread; without this the directory might not be
    // there yet.
    settleLoaderThread();
    ASSERT_TRUE(fs::exists(temporaryPath("artcache")));
    // Every bucket of the URL cache holds an image.
    auto fillNetcache = [] {
        // Two hex digits and the closing zero; the names run from 00 to ff.
        char bucket[3];
        for (unsigned n = 0; n < 256; ++n) {
            snprintf(bucket, sizeof bucket, "%02x", n);
            std::string directory = temporaryPath("netcache/" + std::string(bucket));
            // Buckets already there are left alone, so the second round puts back just the one the
            // first clearing took.
            if (fs::exists(directory)) continue;
            ASSERT_TRUE(FileSystem::makeDirectories(directory));
            ASSERT_TRUE(FileSystem::writeFileAtomically(directory + "/kept.art", {1, 2, 3}));
        }
    };
    // An earlier removal, still not finished.
    ASSERT_TRUE(FileSystem::makeDirectories(temporaryPath("deleteMe/still")));
    auto buckets = [] {
        size_t count = 0;
        // Counts names of two characters, because directories moved aside lie in the same place
        // under longer names.
        for (const auto& entry : fs::directory_iterator(temporaryPath("netcache")))
            if (entry.path().filename().string().size() == 2) ++count;
        return count;
    };

    // The second clearing may start while the first one's files are still being removed, so moving
    // aside must not trip over a name already in use.
    for (int clearing = 1; clearing <= 2; ++clearing) {
        ASSERT_TRUE(FileSystem::makeDirectories(temporaryPath("artcache/ab")));
        ASSERT_TRUE(FileSystem::writeFileAtomically(temporaryPath("artcache/ab/kept.art"), {1}));
        fillNetcache();
        master->clearList(false);
        EXPECT_FALSE(fs::exists(temporaryPath("artcache"))) << clearing;
        // One bucket goes per clearing. The refill brings the count back to 256, so it is 255 both
        // times.
        EXPECT_EQ(buckets(), 255u) << clearing;
        EXPECT_EQ(HVAlbums::cachedImageCount(), 0u);
        EXPECT_TRUE(HVAlbums::queuedKeys().empty());
    }
    // What was moved aside goes in the background.
    auto movedAside = [] {
        // Looks in both directories for names starting with "deleteMe-"; the hyphen keeps the
        // plain "deleteMe" made above out of the count.
        size_t count = 0;
        for (const std::string& parent : {temporaryPath(""), temporaryPath("netcache")})
            for (const auto& entry : fs::directory_iterator(parent))
                if (entry.path().filename().string().rfind("deleteMe-", 0) == 0) ++count;
        return count;
    };
    EXPECT_TRUE(runUntil([&] { return movedAside() == 0; }));
    EXPECT_TRUE(fs::exists(temporaryPath("deleteMe/still"))) << "not ours";
}

}  // namespace
}  // namespace hv
