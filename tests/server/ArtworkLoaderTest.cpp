#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/server/HVBrowseArtworkLoader.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Image/Image.h"
#include "Platform/Storage/FileSystem.h"
#include "ArtworkTestSupport.h"
#include "ServerTestSupport.h"
#include "tests/support/FakeHttpResponses.h"
#include "tests/support/FakeImages.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/Patience.h"
#include "tests/support/ProcessOfItsOwn.h"
#include "tests/support/ScopedEnvironment.h"

namespace hv {
namespace {

using Element = std::shared_ptr<const HVArtworkStack>;

Element coverOf(const Value& artId) { return std::make_shared<const HVArtworkStack>(HVArtworkStack{artId, "7", 0, false}); }

Element imageAt(const std::string& url, bool dontScale = false) {
    return std::make_shared<const HVArtworkStack>(HVArtworkStack{Value(), url, -1, dontScale});
}

// What a loader told its target, and how: every answer must reach the
// target on the main thread.
struct Answers {
    struct Delivery {
        std::shared_ptr<Image> image;
        Element element;
    };
    struct Failure {
        std::string text;
        HVJSONRPCRequest* loader;
        bool busy;
    };
    std::vector<Delivery> deliveries;
    std::vector<Failure> failures;

    size_t count() const { return deliveries.size() + failures.size(); }
};

// A music server with two albums with covers, and loaders aimed at it.
class ArtworkLoaderTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The disk caches of an earlier test in this process are gone.
        for (const char* cache : {"artcache", "netcache"})
            std::filesystem::remove_all(FileSystem::joinPath(FileSystem::temporaryDirectory(), cache));
        ASSERT_TRUE(fake.start());
        fake.library().makeAlbums(2);
        server = HVServer::initWithURLString(fake.baseURL());
        ASSERT_TRUE(server);
        loader = makeLoader(true);
    }
    void TearDown() override {
        for (const auto& made : loaders) made->cancel();
        settleLoaderThread();
        loaders.clear();
        ServerTest::TearDown();
        HVSqueezeNetwork::setLiveSite(savedLiveSite);
        elsewhere.stop();
        fake.stop();
    }

    std::shared_ptr<HVBrowseArtworkLoader> makeLoader(bool withErrorSelector) {
        auto made = HVBrowseArtworkLoader::initWithServer(server.get());
        HVBrowseArtworkLoader* raw = made.get();
        HVErrorSelector error;
        if (withErrorSelector) {
            error = HVErrorSelector("imageError:withLoader:", [this, raw](const std::string& text, HVJSONRPCRequest* from) {
                EXPECT_TRUE(RunLoop::isMainThread());
                answers.failures.push_back({text, from, raw->busy()});
            });
        }
        made->setTarget(this,
                        HVBrowseArtworkLoader::ArtworkSelector(
                            "addImage:withElement:",
                            [this](const std::shared_ptr<Image>& image, const Element& element) {
                                EXPECT_TRUE(RunLoop::isMainThread());
                                answers.deliveries.push_back({image, element});
                            }),
                        error);
        loaders.push_back(made);
        return made;
    }

    void load(const Element& element, const std::shared_ptr<HVBrowseArtworkLoader>& by = nullptr) {
        HVBrowseArtworkLoader& chosen = by ? *by : *loader;
        chosen.setElement(element);
        chosen.call();
        EXPECT_TRUE(chosen.busy());
    }
    bool answered(size_t count) {
        return runUntil([&] { return answers.count() >= count; });
    }
    // The answers the loader thread gives on its own (replacement images,
    // the disk cache) come after a short delay of the clock.
    bool answeredLocally(size_t count) {
        settleLoaderThread();
        clock->advance(HVBrowseArtworkLoader::kLocalAnswerDelay);
        return answered(count);
    }

    static std::string artworkId(int album) { return FakeLibraryContent::generatedAlbum(album).artworkTrackId; }
    static std::string coverPath(const std::string& artId) { return "/music/" + artId + "/cover_150x150_f"; }

    FakeMusicServer fake;
    // Another host, for images elsewhere and the online service.
    FakeMusicServer elsewhere;
    HVSqueezeNetwork::Site savedLiveSite = HVSqueezeNetwork::liveSite();
    std::shared_ptr<HVServer> server;
    std::vector<std::shared_ptr<HVBrowseArtworkLoader>> loaders;
    std::shared_ptr<HVBrowseArtworkLoader> loader;
    Answers answers;
};

TEST(ArtworkLoaderPathTest, ACoverIsTheServersThumbnailAndKeptByItsKey) {
    EXPECT_EQ(HVBrowseArtworkLoader::artworkPath(*coverOf("1234")), "/music/1234/cover_150x150_f");
    EXPECT_EQ(HVBrowseArtworkLoader::artworkPath(*coverOf(1234)), "/music/1234/cover_150x150_f");
    EXPECT_EQ(HVBrowseArtworkLoader::artworkPath(*imageAt("http://elsewhere/a{resizeParams}.png")),
              "http://elsewhere/a{resizeParams}.png");

    // SHA-1 of "1234"; covers by artwork id, other images by their URL.
    std::string temporary = FileSystem::temporaryDirectory();
    EXPECT_EQ(HVBrowseArtworkLoader::cachePath(*coverOf(1234)),
              temporary + "/artcache/71/7110eda4d09e062aa5e4a390b0a572ac0d2c0220.art");
    EXPECT_EQ(HVBrowseArtworkLoader::cachePath(*imageAt("1234")),
              temporary + "/netcache/71/7110eda4d09e062aa5e4a390b0a572ac0d2c0220.art");
}

TEST_F(ArtworkLoaderTest, ACoverIsFetchedOnceAndThenAnsweredFromTheDisk) {
    std::string artId = artworkId(1);
    load(coverOf(artId));
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(answers.deliveries.size(), 1u);
    ASSERT_TRUE(answers.deliveries[0].image);
    EXPECT_EQ(answers.deliveries[0].image->width(), HVBrowseArtworkLoader::kThumbnailEdge);
    EXPECT_FALSE(loader->busy());
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(artId)), 1);
    std::optional<std::vector<uint8_t>> kept = FileSystem::readFile(HVBrowseArtworkLoader::cachePath(*coverOf(artId)));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(Image::imageWithData(*kept));

    Element again = coverOf(artId);
    load(again);
    settleLoaderThread();
    clock->advance(HVBrowseArtworkLoader::kLocalAnswerDelay * 0.9);
    settleLoaderThread();
    EXPECT_EQ(answers.count(), 1u) << "before the delay";
    EXPECT_TRUE(loader->busy());
    ASSERT_TRUE(answeredLocally(2));
    ASSERT_EQ(answers.deliveries.size(), 2u);
    EXPECT_EQ(answers.deliveries[1].element, again);
    ASSERT_TRUE(answers.deliveries[1].image);
    EXPECT_EQ(answers.deliveries[1].image->pixels(), answers.deliveries[0].image->pixels());
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(artId)), 1);
    EXPECT_FALSE(loader->busy());
}

TEST_F(ArtworkLoaderTest, BytesThatAreNoImageAreAnErrorAndNeverKept) {
    std::string artId = artworkId(1);
    fake.library().setArtworkBroken(artId);
    load(coverOf(artId));
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(answers.failures.size(), 1u);
    EXPECT_EQ(answers.failures[0].text, "[ERR]");
    EXPECT_EQ(answers.failures[0].loader, loader.get());
    EXPECT_FALSE(answers.failures[0].busy) << "told after the load was collected";
    EXPECT_FALSE(FileSystem::fileExists(HVBrowseArtworkLoader::cachePath(*coverOf(artId))));

    // Without an error selector the action hears of it, with no image.
    auto silent = makeLoader(false);
    load(coverOf(artId), silent);
    ASSERT_TRUE(answered(2));
    ASSERT_EQ(answers.deliveries.size(), 1u);
    EXPECT_FALSE(answers.deliveries[0].image);
    EXPECT_FALSE(FileSystem::fileExists(HVBrowseArtworkLoader::cachePath(*coverOf(artId))));
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(artId)), 2);
}

// A few bytes that declare 16384 x 16384 pixels: refused before any pixel
// is made, told in one line each, and never kept.
TEST_F(ArtworkLoaderTest, DecompressionBombsAreNoImage) {
    const std::pair<FakeImages::Bomb, const char*> bombs[] = {{FakeImages::Bomb::Gif, "gif"},
                                                              {FakeImages::Bomb::Bmp, "bmp"},
                                                              {FakeImages::Bomb::Jpeg, "jpeg"},
                                                              {FakeImages::Bomb::Png, "png"}};
    for (const auto& [kind, name] : bombs) {
        std::string target = std::string("/bombs/") + name;
        fake.library().serveResponse(
            target, FakeHttpResponses::file("image/png", FakeImages::bomb(kind), Clock::shared().date()));
        answers = {};
        LogCapture log;
        load(imageAt(target));
        ASSERT_TRUE(answered(1)) << name;
        ASSERT_EQ(answers.failures.size(), 1u) << name;
        EXPECT_EQ(answers.failures[0].text, "[ERR]") << name;
        EXPECT_EQ(log.count("16384 x 16384"), 1u) << name << testing::PrintToString(log.lines());
        EXPECT_FALSE(FileSystem::fileExists(HVBrowseArtworkLoader::cachePath(*imageAt(target)))) << name;
    }
}

// A body is read up to its limit and no further: one that goes on (here a
// response of no length whose connection stays open) is no image.
TEST_F(ArtworkLoaderTest, ABodyLongerThanACoverCanBeIsNoImage) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n";
    fake.library().serveResponse("/bombs/endless", head + std::string(HVImageLoader::kLargestBody + 65536, 'x'));
    LogCapture log;
    load(imageAt("/bombs/endless"));
    // Sixteen megabytes through the sanitizers on a busy machine take seconds.
    ASSERT_TRUE(runUntil([&] { return answers.count() >= 1; }, kPatience));
    ASSERT_EQ(answers.failures.size(), 1u);
    EXPECT_EQ(answers.failures[0].text, "[ERR]");
    EXPECT_EQ(log.count("longer than"), 1u) << testing::PrintToString(log.lines());
}

TEST_F(ArtworkLoaderTest, ConnectionFailuresAreToldWhileTheLoaderIsStillBusy) {
    const std::pair<Element, const char*> cases[] = {
        {coverOf("0000dead"), "[CONN] Connect error, code 404."},
        // Loopback port 1: nothing listens there.
        {imageAt("http://127.0.0.1:1/closed.png"), "[CONN] Connect error."},
        {imageAt("file:///etc/hosts"), "[CONN] Cannot connect to server."},
    };
    for (const auto& [element, text] : cases) {
        answers = {};
        load(element);
        ASSERT_TRUE(answered(1)) << text;
        ASSERT_EQ(answers.failures.size(), 1u) << text;
        EXPECT_EQ(answers.failures[0].text, text);
        EXPECT_TRUE(answers.failures[0].busy) << text;
        EXPECT_FALSE(loader->busy()) << text;
    }
}

// Images given by URL on the server itself come as thumbnails, or, unscaled,
// in the large size when their path has a size mark.
TEST_F(ArtworkLoaderTest, ImagesOnTheServerAreAskedForInTheirShownSize) {
    struct Case {
        std::string albumId;
        bool dontScale;
        const char* target;
    };
    const Case cases[] = {
        {"/plugins/radio/icon.jpg", false, "/plugins/radio/icon_150x150_f.jpg"},
        {fake.baseURL() + "plugins/radio/logo.PNG", false, "/plugins/radio/logo_150x150_f.PNG"},
        {"/plugins/radio/marked{resizeParams}.png", false, "/plugins/radio/marked_150x150_f.png"},
        {"/plugins/radio/sized_0x0_f.png", false, "/plugins/radio/sized_150x150_f.png"},
        {"/plugins/radio/other.gif", false, "/plugins/radio/other.gif"},
        {"/plugins/radio/big_0x0_f.png", true, "/plugins/radio/big_768x768_f.png"},
        {"/plugins/radio/plain{resizeParams}.jpg", true, "/plugins/radio/plain_768x768_f.jpg"},
        {"/plugins/radio/whole.jpg", true, "/plugins/radio/whole.jpg"},
    };
    for (const Case& one : cases) fake.library().serveImage(one.target, FakeImageFormat::Png, 20);
    for (const Case& one : cases) {
        answers = {};
        load(imageAt(one.albumId, one.dontScale));
        ASSERT_TRUE(answered(1)) << one.albumId;
        ASSERT_EQ(answers.deliveries.size(), 1u) << one.albumId;
        EXPECT_TRUE(answers.deliveries[0].image) << one.albumId;
        EXPECT_EQ(fake.library().imageRequestCount(one.target), 1) << one.albumId;
    }
}

// The online service on a second loopback server; the image's own host is
// "localhost" there, another host than the music server's 127.0.0.1.
TEST_F(ArtworkLoaderTest, ImagesElsewhereGoThroughTheImageProxyOnceTheServiceIsKnown) {
    ASSERT_TRUE(elsewhere.start());
    std::string port = std::to_string(elsewhere.port());
    std::string direct = "/art/cover.jpg?id=7&s=a:b";
    std::string proxied = "/art/other.jpg?id=8&s=a:b";
    elsewhere.library().serveImage(direct, FakeImageFormat::Jpeg, 20);
    std::string proxyTarget = "/public/imageproxy?w=150&mode=o&u=http%3A%2F%2Flocalhost%3A" + port +
                              "%2Fart%2Fother.jpg%3Fid=8%26s=a%3Ab";
    elsewhere.library().serveImage(proxyTarget, FakeImageFormat::Png, 20);

    load(imageAt("http://localhost:" + port + direct));
    ASSERT_TRUE(answered(1));
    ASSERT_EQ(answers.deliveries.size(), 1u);
    EXPECT_TRUE(answers.deliveries[0].image);
    EXPECT_EQ(elsewhere.library().imageRequestCount(direct), 1) << "without the service, fetched directly";

    HVSqueezeNetwork::setLiveSite({"127.0.0.1", elsewhere.port(), "127.0.0.1:" + port, "squeezenetwork.invalid"});
    ASSERT_TRUE(HVSqueezeNetwork::init());
    load(imageAt("http://localhost:" + port + proxied));
    ASSERT_TRUE(answered(2));
    ASSERT_EQ(answers.deliveries.size(), 2u);
    EXPECT_TRUE(answers.deliveries[1].image);
    EXPECT_EQ(elsewhere.library().imageRequestCount(proxyTarget), 1);
    EXPECT_EQ(elsewhere.library().imageRequestCount("/art/other.jpg"), 0);

    // The server's own images still come from the server.
    fake.library().serveImage("/plugins/radio/icon_150x150_f.png", FakeImageFormat::Png, 20);
    load(imageAt("/plugins/radio/icon.png"));
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(fake.library().imageRequestCount("/plugins/radio/icon_150x150_f.png"), 1);
}

TEST_F(ArtworkLoaderTest, AReplacementImageNeverTouchesTheCacheOrTheNetwork) {
    // The music service's own icons; nothing listens on port 1.
    Element element = imageAt("http://127.0.0.1:1/plugins/spotify/html/images/spotify/search.png");
    std::string kept = HVBrowseArtworkLoader::cachePath(*element);
    ASSERT_TRUE(FileSystem::makeDirectories(kept.substr(0, kept.rfind('/'))));
    std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    ASSERT_TRUE(FileSystem::writeFileAtomically(kept, junk));

    load(element);
    ASSERT_TRUE(answeredLocally(1));
    ASSERT_EQ(answers.deliveries.size(), 1u);
    ASSERT_TRUE(answers.deliveries[0].image);
    EXPECT_EQ(answers.deliveries[0].image, Image::imageNamed("spotify_search.png"));
    EXPECT_EQ(answers.deliveries[0].element, element);
    EXPECT_EQ(FileSystem::readFile(kept), junk);
}

// The covers' place in the runtime directory planted by another user (a
// link to a folder open to all, holding a file where the cover would be
// kept) is refused: the cover comes from the server, what was planted is
// neither read nor added to, and the cover is kept in the user's cache
// directory.
TEST_F(ArtworkLoaderTest, ACoverIsNeitherReadNorKeptThroughAPlantedLink) {
    namespace fs = std::filesystem;
    std::string root = FileSystem::temporaryDirectory() + "/planted-XXXXXX";
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    std::string runtime = root + "/run", planted = root + "/planted", cache = root + "/cache";
    ASSERT_TRUE(FileSystem::makeDirectories(runtime));
    ASSERT_TRUE(FileSystem::makeDirectories(planted));
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    ASSERT_EQ(symlink(planted.c_str(), (runtime + "/hovra").c_str()), 0);
    ScopedEnvironment environment({{"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", cache}});
    Element element = coverOf(artworkId(1));
    std::string kept = HVBrowseArtworkLoader::cachePath(*element);
    std::string plantedCover = planted + kept.substr(kept.rfind("/artcache/"));
    ASSERT_TRUE(FileSystem::makeDirectories(plantedCover.substr(0, plantedCover.rfind('/'))));
    std::vector<uint8_t> theirs = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    ASSERT_TRUE(FileSystem::writeFileAtomically(plantedCover, theirs));

    load(element);
    ASSERT_TRUE(answeredLocally(1));
    EXPECT_EQ(answers.deliveries.size(), 1u);
    EXPECT_TRUE(answers.deliveries.size() == 1 && answers.deliveries[0].image);
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(artworkId(1))), 1);
    EXPECT_EQ(FileSystem::readFile(plantedCover), theirs);
    size_t plantedFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(planted)) plantedFiles += entry.is_regular_file();
    EXPECT_EQ(plantedFiles, 1u);
    EXPECT_EQ(kept.rfind(cache + "/hovra/tmp/artcache/", 0), 0u) << kept;
    EXPECT_TRUE(FileSystem::fileExists(kept));
    fs::remove_all(root);
}

// Covers of a server that wants a password come with the server's
// credential, and once it was accepted they carry it from the start. When
// the server refuses it (its password changed), the load fails: asking the
// user is left to the server's own requests, and no load sends it again.
TEST_F(ArtworkLoaderTest, AServerWithAPasswordIsAnsweredWithItsCredentialOnly) {
    fake.requireBasicAuth("user", "secret");
    URLCredential good("user", "secret", URLCredential::Persistence::ForSession);
    server->setURLCredential(good);
    auto sentFor = [&](int album) {
        std::vector<std::string> sent;
        for (const FakeAuthentication& request : fake.authentications())
            if (request.path == coverPath(artworkId(album))) sent.push_back(request.authorization);
        return sent;
    };
    load(coverOf(artworkId(1)));
    ASSERT_TRUE(answered(1));
    load(coverOf(artworkId(2)));
    ASSERT_TRUE(answered(2));
    ASSERT_EQ(answers.deliveries.size(), 2u);
    for (const auto& delivery : answers.deliveries) EXPECT_TRUE(delivery.image);
    EXPECT_EQ(sentFor(2), std::vector<std::string>{good.basicAuthorization()});

    fake.requireBasicAuth("user", "changed");
    fake.clearRecords();
    answers = {};
    for (int album : {1, 2}) {
        FileSystem::removeFile(HVBrowseArtworkLoader::cachePath(*coverOf(artworkId(album))));
        load(coverOf(artworkId(album)));
        ASSERT_TRUE(answered(1)) << album;
        ASSERT_EQ(answers.failures.size(), 1u) << album;
        EXPECT_EQ(answers.failures[0].text, "[CONN] Connect error.");
        answers = {};
    }
    // The first carried the accepted credential, and was refused; the next
    // one asked without.
    EXPECT_EQ(sentFor(1), std::vector<std::string>{good.basicAuthorization()});
    EXPECT_EQ(sentFor(2), std::vector<std::string>{""});
}

// After cancel a loader answers nothing of that load, however it would have
// ended; the next load of the same loader is answered alone.
TEST_F(ArtworkLoaderTest, ACancelledLoadAnswersNothing) {
    std::string cached = artworkId(2);
    load(coverOf(cached));
    ASSERT_TRUE(answered(1));
    std::string broken = artworkId(1);
    fake.library().setArtworkBroken(broken);
    const Element cases[] = {coverOf(cached), coverOf(broken), coverOf("0000dead"), imageAt("file:///etc/hosts")};
    for (const Element& cancelled : cases) {
        answers = {};
        load(cancelled);
        loader->cancel();
        EXPECT_FALSE(loader->busy());
        Element next = imageAt("/plugins/next.png");
        fake.library().serveImage("/plugins/next_150x150_f.png", FakeImageFormat::Png, 20);
        FileSystem::removeFile(HVBrowseArtworkLoader::cachePath(*next));
        load(next);
        settleLoaderThread();
        clock->advance(HVBrowseArtworkLoader::kLocalAnswerDelay);
        ASSERT_TRUE(answered(1)) << cancelled->albumId.description();
        settleLoaderThread();
        ASSERT_EQ(answers.count(), 1u) << cancelled->artId.description();
        ASSERT_EQ(answers.deliveries.size(), 1u);
        EXPECT_EQ(answers.deliveries[0].element, next);
    }

    // Cancelled when the answer is due: it is dropped wherever it is.
    answers = {};
    load(coverOf(cached));
    settleLoaderThread();
    clock->advance(HVBrowseArtworkLoader::kLocalAnswerDelay);
    loader->cancel();
    settleLoaderThread();
    EXPECT_EQ(answers.count(), 0u);
}

// A loader kept past its server (a class-wide queue outlives a test's
// server) asks that server nothing: it is gone.
TEST_F(ArtworkLoaderTest, ALoadAskedForAfterItsServerWentAsksNothing) {
    HVServer::resetClassStateForTesting();
    server.reset();
    std::string artId = artworkId(1);
    loader->setElement(coverOf(artId));
    loader->call();
    settleLoaderThread();
    clock->advance(HVBrowseArtworkLoader::kLocalAnswerDelay);
    settleLoaderThread();
    EXPECT_EQ(fake.library().imageRequestCount(coverPath(artId)), 0);
}

// Loads of several loaders run side by side on the one loader thread, each
// answered with its own element.
TEST_F(ArtworkLoaderTest, LoadersWorkSideBySide) {
    std::vector<Element> elements;
    for (int album = 1; album <= 2; ++album) elements.push_back(coverOf(artworkId(album)));
    elements.push_back(coverOf("0000dead"));
    for (const Element& element : elements) load(element, element == elements[0] ? loader : makeLoader(true));
    ASSERT_TRUE(answered(3));
    ASSERT_EQ(answers.deliveries.size(), 2u);
    std::vector<Element> delivered = {answers.deliveries[0].element, answers.deliveries[1].element};
    EXPECT_TRUE(std::is_permutation(delivered.begin(), delivered.end(), elements.begin()));
    for (const auto& delivery : answers.deliveries) EXPECT_TRUE(delivery.image);
    ASSERT_EQ(answers.failures.size(), 1u);
    EXPECT_EQ(answers.failures[0].loader, loaders.back().get());
}

// The program's end stops the loader thread for good
// (tests/support/ProcessOfItsOwn.h): what is posted to it afterwards is
// dropped, never handed to the run loop that went with its thread.
TEST(ArtworkLoaderEndTest, WhatIsPostedAfterTheEndIsDropped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto postAfterTheEnd = [] {
        if (!HVBrowseArtworkLoader::postToLoaderThread([] {})) endTheProcess(false, "the loader thread never ran");
        WorkerThreads::shared().end(kPatience);
        bool posted = HVBrowseArtworkLoader::postToLoaderThread([] {});
        endTheProcess(!posted, posted ? "posted after the end" : "dropped after the end");
    };
    EXPECT_EXIT(postAfterTheEnd(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hv
