/*
 * Drives an ImageCache over real connections to a server on loopback. A first getImage returns
 * null and starts a fetch; the test then turns the main run loop through settled until the link is
 * no longer pending, and the waiting page hears of a picture that arrived. The server's list of
 * requests shows how many fetches really went out. Failed pictures, pages that are gone and a
 * destroyed cache are covered as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Twitter/ImageCache.h"
#include "Classes/Twitter/ImageLoadRequest.h"
#include "Classes/Twitter/ImageLoadResult.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/URLConnection.h"
#include "Platform/Storage/Bundle.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/DrawableImage.h"
#include "tests/Net/TestHttpServer.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

using test::TestHttpReply;
using test::TestHttpRequest;
using test::TestHttpServer;

// A page waiting for pictures: the results it heard.
class PicturePage : public ImageLoaderCallbackProtocol {
public:
    // One entry per callback, so comparing the list checks the number of calls as well as their
    // links.
    void getImageLoadResult(const ImageLoadResult& result) override { heard->push_back(result.link().absoluteString()); }
    // Outlives the page, so a test can see that a gone page heard nothing.
    std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
};

std::string pictureBytes() {
    std::optional<std::vector<uint8_t>> bytes = FileSystem::readFile(Bundle::resourcePath("twitter user image.png"));
    // Reports without leaving the function, which has to return something: the body served is then
    // empty.
    if (!bytes) ADD_FAILURE() << "the picture to serve is missing";
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Authors' pictures served on loopback: one that is a picture, one that
// answers 404 (with a picture as its body), one that is text, one that
// never answers.
class ImageCacheTest : public testing::Test {
protected:
    static TestHttpReply serve(const TestHttpRequest& request) {
        // Read once, at the first request of whatever path, and shared by the tests that follow.
        static const std::string picture = pictureBytes();
        if (request.target == "/pictures/ann.png") return TestHttpReply::with(200, "OK", {{"Content-Type", "image/png"}}, picture);
        // The body is a good picture, so that only the status can make this fetch fail.
        if (request.target == "/pictures/gone.png") return TestHttpReply::with(404, "Not Found", {}, picture);
        if (request.target == "/pictures/text.png") return TestHttpReply::with(200, "OK", {}, "no picture at all");
        return TestHttpReply::never();
    }
    URL link(const std::string& path) { return *URL::create(server.url(path)); }
    // Waits until no fetch of the link runs.
    bool settled(const URL& at) {
        // The run loop has to turn here for replies to be delivered; kPatience limits the wait.
        return RunLoop::main().runUntil([&] { return !cache->checkPendingLink(at); }, kPatience);
    }
    size_t requestsFor(const std::string& path) {
        size_t count = 0;
        // The comparison adds 1 or 0. The whole target must match, a query included.
        for (const TestHttpRequest& request : server.requests()) count += request.target == path;
        return count;
    }

    // Declared before the cache and therefore destroyed after it, so the server still stands while
    // the cache goes.
    TestHttpServer server{serve};
    std::unique_ptr<ImageCache> cache = std::make_unique<ImageCache>();
};

TEST_F(ImageCacheTest, TwoRowsOfOneAuthorFetchTheirPictureOnce) {
    auto page = std::make_shared<PicturePage>();
    URL ann = link("/pictures/ann.png");
    EXPECT_EQ(cache->getImage(ann, page), nullptr);
    EXPECT_TRUE(cache->checkPendingLink(ann));
    EXPECT_EQ(cache->getImage(ann, page), nullptr) << "the second row waits for the same fetch";
    ASSERT_TRUE(settled(ann));
    // The page asked twice but is listed once, since both rows waited for one fetch.
    EXPECT_EQ(*page->heard, std::vector<std::string>{ann.absoluteString()}) << "told once, on the main loop";

    std::shared_ptr<DrawableImage> picture = cache->getImage(ann, page);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size(), (Size{48, 48}));
    // Compares pointers: later calls hand out the same image object instead of decoding another.
    // The request count below stays at 1 after four calls of getImage.
    EXPECT_EQ(cache->getImage(ann), picture);
    EXPECT_EQ(requestsFor("/pictures/ann.png"), 1u);
    EXPECT_FALSE(cache->checkPendingLink(ann));
}

TEST_F(ImageCacheTest, APictureThatFailedIsFetchedAgainTheNextTime) {
    struct Case {
        const char* what;
        URL link;
    };
    const Case cases[] = {
        {"a 404 whose body is a picture", link("/pictures/gone.png")},
        {"bytes that are no picture", link("/pictures/text.png")},
    };
    for (const Case& c : cases) {
        auto page = std::make_shared<PicturePage>();
        // The second round shows that a failure is not remembered: the link becomes pending again,
        // and the server ends up with two requests, one for each attempt.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            EXPECT_EQ(cache->getImage(c.link, page), nullptr) << c.what;
            EXPECT_TRUE(cache->checkPendingLink(c.link)) << c.what << ": fetched again, attempt " << attempt;
            ASSERT_TRUE(settled(c.link)) << c.what;
        }
        EXPECT_EQ(cache->getImage(c.link), nullptr) << c.what;
        EXPECT_TRUE(page->heard->empty()) << c.what;
        EXPECT_EQ(requestsFor(c.link.path()), 2u) << c.what;
    }
}

TEST_F(ImageCacheTest, ARefusedConnectionCountsAsAFailedPicture) {
    std::string address;
    {
        // The server lives only to the end of this block. Its address outlives it, so connecting
        // there is refused.
        TestHttpServer gone{serve};
        address = gone.url("/pictures/ann.png");
    }
    URL refused = *URL::create(address);
    auto page = std::make_shared<PicturePage>();
    EXPECT_EQ(cache->getImage(refused, page), nullptr);
    ASSERT_TRUE(settled(refused));
    EXPECT_TRUE(page->heard->empty());
    EXPECT_EQ(cache->getImage(refused, page), nullptr);
    EXPECT_TRUE(cache->checkPendingLink(refused)) << "asked again";
    // Waits for the second fetch too, so none is left running when the test ends.
    ASSERT_TRUE(settled(refused));
}

TEST_F(ImageCacheTest, APageGoneBeforeItsPictureCameHearsNothingButThePictureIsKept) {
    auto page = std::make_shared<PicturePage>();
    // Shares the list but not the page, so the reset below drops the test's only reference to the
    // page. A cache that kept the page alive would still fill the list.
    auto heard = page->heard;
    URL ann = link("/pictures/ann.png");
    cache->getImage(ann, page);
    page.reset();
    ASSERT_TRUE(settled(ann));
    EXPECT_TRUE(heard->empty());
    EXPECT_NE(cache->getImage(ann), nullptr);
}

TEST_F(ImageCacheTest, ACacheGoneWhileAFetchHangsStopsItAndTellsNoOne) {
    auto page = std::make_shared<PicturePage>();
    URL silent = link("/pictures/silent.png");
    cache->getImage(silent, page);
    // Waits until the server has the request; without this the cache could go before the fetch was
    // under way. settled is no use here, as the reply never comes.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return requestsFor("/pictures/silent.png") == 1; }, kPatience));
    cache.reset();
    EXPECT_EQ(URLConnection::unfinishedOnCurrentThread(), 0u);
    // Runs what may still be queued, so a late callback would show in the list before it is
    // checked.
    RunLoop::main().drain();
    EXPECT_TRUE(page->heard->empty());
}

TEST(ImageLoadResultTest, TheDescriptionsNameTheLinkThePictureAndTheAsker) {
    URL link = *URL::create("http://127.0.0.1/pictures/ann.png");
    ImageLoadResult result(link, nullptr);
    EXPECT_EQ(result.description(), "{ImageLoadResult: link= http://127.0.0.1/pictures/ann.png, image= (null)}");
    // The request's description also begins with ImageLoadResult. A missing picture prints as
    // (null), a missing callback as (nil).
    ImageLoadRequest request(link, {});
    EXPECT_EQ(request.description(),
              "{ImageLoadResult: link= http://127.0.0.1/pictures/ann.png, image= (null), callback= (nil)}");
}

}  // namespace
}  // namespace hv
