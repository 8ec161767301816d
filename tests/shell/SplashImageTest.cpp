/*
 * Drives the artwork view at three entry points: a finished image, a server reply naming the
 * artwork, and a path to load. Results are read from the popover size, the failure count and the
 * requests the fake server recorded. Time moves only as the tests advance it, which lets the retry
 * delay be measured exactly.
 */
#include "Classes/server/HVImageLoader.h"
#include "Classes/views/HVImageControl.h"
#include "Classes/views/HVSplashImage.h"
#include "Platform/Image/Image.h"
#include "tests/server/QuietClient.h"
#include "tests/server/RequestTestSupport.h"

namespace hv {
namespace {

// The artwork view against the fake music server as the current server.
class SplashImageTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        HVServer::setCurrentServer(server.get());
    }
    // The view is released while its server is still current, and the current server, set from a
    // bare pointer, is cleared before the base fixture tears down.
    void TearDown() override {
        splash.reset();
        HVServer::setCurrentServer(nullptr);
        RequestTest::TearDown();
    }
    // Created with the fixture, so before SetUp has chosen a current server; each test gets a new
    // view whose failure count starts afresh.
    std::shared_ptr<HVSplashImage> splash = HVSplashImage::create();
};

std::shared_ptr<Image> imageOfSize(int width, int height) {
    // Widening the width first makes the whole product a size_t, not an int; four bytes belong to
    // each pixel.
    return std::make_shared<Image>(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200));
}

// Each side is limited on its own to 320 up to 1100, without keeping the proportions: 2000 by 150
// becomes 1100 by 320. Without an image both sides take the lower limit.
TEST_F(SplashImageTest, ThePopoverFitsTheImageWithinItsLimits) {
    struct Case {
        int width, height;
        Size expected;
    };
    splash->setInPopoverWrapper(true);
    for (Case c : {Case{2000, 150, {1100, 320}}, Case{500, 700, {500, 700}}, Case{100, 5000, {320, 1100}}}) {
        splash->finalizeArtworkUpdate(imageOfSize(c.width, c.height));
        RunLoop::main().drain();
        EXPECT_EQ(splash->contentSizeForViewInPopover(), c.expected) << c.width << " x " << c.height;
    }
    auto empty = HVSplashImage::create();
    empty->setPopoverSizeForContent();
    EXPECT_EQ(empty->contentSizeForViewInPopover(), (Size{320, 320}));
}

// When a reply has both a URL and an id, the URL wins; an id of 12 alone gives "/music/12/cover".
// Data that is empty or no dictionary asks for nothing.
TEST_F(SplashImageTest, TheArtworkReplyNamesThePathToLoad) {
    struct Case {
        Value reply;
        const char* path;
    };
    const Case cases[] = {
        {Value::dictionary({{"data", Value::dictionary({{"artworkUrl", "/imageproxy/a.png"}, {"artworkId", "7"}})}}),
         "/imageproxy/a.png"},
        {Value::dictionary({{"data", Value::dictionary({{"artworkId", "12"}})}}), "/music/12/cover"},
    };
    for (const Case& c : cases) {
        splash->popData(c.reply);
        ASSERT_TRUE(runUntil([&] { return !requestsTo(c.path).empty(); })) << c.path;
    }
    // The server's own traffic goes on meanwhile: only image requests count.
    auto imageRequests = [&] {
        size_t count = 0;
        for (const FakeHttpRequest& request : fake.requests())
            if (request.path != "/cometd" && request.path != "/jsonrpc.js") ++count;
        return count;
    };
    size_t before = imageRequests();
    splash->popData(Value::dictionary({{"data", Value::dictionary()}}));
    splash->popData(Value::dictionary({{"data", "nothing"}}));
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(imageRequests(), before);
}

TEST_F(SplashImageTest, RepliesThatAreNeverImagesAreAskedForSixTimesInAll) {
    fake.serveFile("/music/3/cover", "image/jpeg", "<html>not an image</html>");
    splash->loadUrl("/music/3/cover");
    for (int failed = 1; failed <= HVSplashImage::kMaxRetries; ++failed) {
        ASSERT_TRUE(runUntil([&] { return splash->failedBefore() == failed; })) << failed;
        // At 1.9 s after a failure the request count has not moved; the last 0.1 s brings the
        // retry, so the delay is 2 s.
        advance(1.9);
        EXPECT_EQ(requestsTo("/music/3/cover").size(), size_t(failed));
        advance(0.1);
    }
    ASSERT_TRUE(runUntil([&] { return requestsTo("/music/3/cover").size() == 6; }));
    // The sixth reply is no image either; nothing more is asked.
    for (int wait = 0; wait < 5; ++wait) {
        ASSERT_TRUE(runUntilQuiet());
        EXPECT_EQ(requestsTo("/music/3/cover").size(), 6u);
        advance(2.0);
    }
    // The count stops at 5 since the sixth failure leads to no further retry.
    EXPECT_EQ(splash->failedBefore(), HVSplashImage::kMaxRetries);
}

TEST_F(SplashImageTest, ATapOnTheImageAsksThePresenterToClose) {
    int closed = 0;
    splash->setDismissHandler([&] { ++closed; });
    splash->imageControl().sendActionsForControlEvents(TouchUpInside);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(splash->imageControl().contentMode(), ContentMode::ScaleAspectFit);
}

}  // namespace
}  // namespace hv
