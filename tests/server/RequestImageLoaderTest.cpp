#include <gtest/gtest.h>

#include "Classes/server/HVImageLoader.h"
#include "RequestTestSupport.h"

namespace hv {
namespace {

// A 2x1 PNG: a red pixel, then a blue one.
const std::string kTinyPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x01\x08\x02\0\0\0\x7b\x40\xe8\xdd\0\0\0\rIDATx\x9c"
    "c\xf8\xcf\0\x04\xff\x01\x07\0\x01\xff\xe2\x23\x9e\x59\0\0\0\0IEND\xae\x42\x60\x82",
    70);

class ImageLoaderTest : public RequestTest {};

TEST(ImageLoaderPathTest, TheSizePlaceholderIsFilled) {
    const std::pair<const char*, const char*> cases[] = {
        {"music/12/cover{resizeParams}.jpg", "music/12/cover_768x768_f.jpg"},
        {"imageproxy/x_0x0_f.png", "imageproxy/x_768x768_f.png"},
        {"a{resizeParams}_0x0_f.png", "a_768x768_f_0x0_f.png"},
        {"music/12/cover.jpg", "music/12/cover.jpg"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(HVImageLoader::resizedPath(path), expected) << path;
}

TEST_F(ImageLoaderTest, GetsTheImageAtTheFilledPath) {
    fake.serveFile("/music/12/cover_768x768_f.png", "image/png", kTinyPng);
    auto loader = HVImageLoader::create(server.get(), "music/12/cover{resizeParams}.png", true);
    EXPECT_EQ(loader->path(), "music/12/cover_768x768_f.png");
    loader->setTarget(&recorder, recorder.imageSelector(), recorder.errorSelector());
    loader->call();
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    ASSERT_EQ(recorder.images.size(), 1u);
    ASSERT_TRUE(recorder.images[0]);
    EXPECT_EQ(recorder.images[0]->width(), 2);
    EXPECT_EQ(recorder.images[0]->height(), 1);
    EXPECT_EQ(std::vector<uint8_t>(recorder.images[0]->pixels().begin(), recorder.images[0]->pixels().begin() + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    auto gets = requestsTo("/music/12/cover_768x768_f.png");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].method, "GET");
    EXPECT_TRUE(gets[0].body.empty());

    // A kept loader is reused with a path stored as it stands.
    loader->setPath("music/12/cover{resizeParams}.png");
    EXPECT_EQ(loader->path(), "music/12/cover{resizeParams}.png");
}

TEST_F(ImageLoaderTest, DataThatIsNoImage) {
    fake.serveFile("/music/3/cover.jpg", "image/jpeg", "<html>not an image</html>");
    HVImageLoader* reported = HVImageLoader::ImageLoaderWithServer(server.get(), "music/3/cover.jpg");
    reported->setTarget(&recorder, recorder.imageSelector(), recorder.errorSelector());
    reported->call();
    ASSERT_TRUE(runUntil([&] { return recorder.calls() == 1; }));
    settle();
    EXPECT_EQ(recorder.errors, std::vector<std::string>{"[ERR]"});
    EXPECT_EQ(recorder.errorRequests, std::vector<HVJSONRPCRequest*>{nullptr});
    EXPECT_EQ(recorder.imageCalls, 0);

    // Without an error selector the action hears of it, with no image.
    RequestRecorder retrying;
    HVImageLoader* silent = HVImageLoader::ImageLoaderWithServer(server.get(), "music/3/cover.jpg");
    silent->setTarget(&retrying, retrying.imageSelector(), nullptr);
    silent->call();
    ASSERT_TRUE(runUntil([&] { return retrying.calls() == 1; }));
    EXPECT_EQ(retrying.images, std::vector<std::shared_ptr<Image>>{nullptr});
}

// A load that cannot start says so at once and asks nothing: its path is
// one no connection can be made for, or its loader was kept past its
// server (a screen's, a queue's), which it no longer reaches.
TEST_F(ImageLoaderTest, ALoadThatCannotStartSaysSoAndAsksNothing) {
    fake.serveFile("/music/12/cover_768x768_f.png", "image/png", kTinyPng);
    struct Case {
        const char* name;
        const char* path;
        bool serverGone;
    };
    const Case cases[] = {
        {"a path no connection can be made for", "ftp://127.0.0.1/cover.jpg", false},
        // Last: the fixture's server goes.
        {"a server gone", "music/12/cover{resizeParams}.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestRecorder told;
        auto loader = HVImageLoader::create(server.get(), c.path, true);
        loader->setTarget(&told, told.imageSelector(), told.errorSelector());
        if (c.serverGone) server.reset();
        loader->call();
        EXPECT_EQ(told.errors, std::vector<std::string>{"[CONN] Cannot connect to server."});
        EXPECT_EQ(told.errorRequests, std::vector<HVJSONRPCRequest*>{loader.get()});
        EXPECT_FALSE(loader->busy());
        settle();
        EXPECT_EQ(told.calls(), 1u);
        EXPECT_TRUE(fake.requests().empty());
    }
}

}  // namespace
}  // namespace hv
