/*
 * Checks a process-wide registry that makes screens from class names, going through one
 * register-and-look-up sequence. Makers are registered under a name as a root maker (title and
 * value) or a data maker (value alone), and the screens they return are told apart by their
 * navigation title. The registry is static state, so the steps of the test build on one another
 * and their order matters.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {
namespace {

// A screen that shows what it was made from as its title.
std::shared_ptr<ViewController> titled(const std::string& title) {
    auto screen = std::make_shared<ViewController>();
    screen->navigationItem().setTitle(title);
    return screen;
}

// A null screen reads as "(none)", so a lookup that made nothing fails the title comparison
// instead of dereferencing null.
std::string titleOf(const std::shared_ptr<ViewController>& screen) {
    return screen ? screen->navigationItem().title() : "(none)";
}

class ViewControllerRegistryTest : public testing::Test {
protected:
    // Registered makers outlive the fixture object, so without this reset they would still be
    // known to the next test in the process.
    void TearDown() override { ViewControllerRegistry::resetForTesting(); }
};

TEST_F(ViewControllerRegistryTest, MakesScreensByClassNameWithTheLastMakerRegistered) {
    const Value command = Value::dictionary({{"cmd", Value::array({"albums"})}});
    EXPECT_FALSE(ViewControllerRegistry::knows("BVAlbums"));
    EXPECT_EQ(ViewControllerRegistry::makeWithRootTitle("BVAlbums", "Albums", command), nullptr);

    // The title joins both arguments, "Albums" and the first entry of "cmd", so the expected
    // "Albums albums" proves that each reached the maker.
    ViewControllerRegistry::registerRootMaker("BVAlbums", [](const std::string& title, const Value& given) {
        return titled(title + " " + given["cmd"].objectAtIndex(0).stringValue());
    });
    EXPECT_TRUE(ViewControllerRegistry::knows("BVAlbums"));
    EXPECT_EQ(titleOf(ViewControllerRegistry::makeWithRootTitle("BVAlbums", "Albums", command)), "Albums albums");
    // Each kind of maker is its own.
    EXPECT_EQ(ViewControllerRegistry::makeWithData("BVAlbums", command), nullptr);
    EXPECT_EQ(ViewControllerRegistry::makeWithRootTitle("BVArtists", "Artists", command), nullptr);

    ViewControllerRegistry::registerRootMaker("BVAlbums",
                                              [](const std::string&, const Value&) { return titled("new"); });
    EXPECT_EQ(titleOf(ViewControllerRegistry::makeWithRootTitle("BVAlbums", "Albums", command)), "new");

    // This name has a data maker only: knows() is true for either kind, while asking for it with a
    // root title still gives null.
    ViewControllerRegistry::registerDataMaker("BVTrackInfo",
                                              [](const Value& data) { return titled(data["title"].stringValue()); });
    EXPECT_TRUE(ViewControllerRegistry::knows("BVTrackInfo"));
    EXPECT_EQ(titleOf(ViewControllerRegistry::makeWithData("BVTrackInfo", Value::dictionary({{"title", "Song"}}))),
              "Song");
    EXPECT_EQ(ViewControllerRegistry::makeWithRootTitle("BVTrackInfo", "Song", command), nullptr);

    // An empty maker takes the name away; a reset takes every name away.
    ViewControllerRegistry::registerRootMaker("BVAlbums", nullptr);
    EXPECT_FALSE(ViewControllerRegistry::knows("BVAlbums"));
    EXPECT_EQ(ViewControllerRegistry::makeWithRootTitle("BVAlbums", "Albums", command), nullptr);
    ViewControllerRegistry::resetForTesting();
    EXPECT_FALSE(ViewControllerRegistry::knows("BVTrackInfo"));
}

}  // namespace
}  // namespace hv
