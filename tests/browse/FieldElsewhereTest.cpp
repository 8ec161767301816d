#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Classes/appstate/DocumentFiles.h"
#include "Classes/browse/BVAlbumsPad.h"
#include "Platform/UI/TextField.h"
#include "TrackScreenTestSupport.h"

namespace hv {
namespace {

// The list screens behind a field of another screen (a popover's, a
// dialog's) on the fake server's library of 40 albums.
class FieldElsewhereTest : public TrackScreensTest {
protected:
    void SetUp() override {
        TrackScreensTest::SetUp();
        if (HasFatalFailure()) return;
        BVAlbumsPad::resetClassStateForTesting();
        forgetAlbumState();
        fake.library().setAlbumCount(40);
    }
    void TearDown() override {
        TrackScreensTest::TearDown();
        BVAlbumsPad::resetClassStateForTesting();
        forgetAlbumState();
    }
    static void forgetAlbumState() {
        DocumentFiles::remove("HVCacheAlbums");
        for (const char* key : {BVAlbumsPad::kModeKey, CoverGrid::kCoverSizeKey, "HVCacheAlbums"})
            AppState::remove(Value(key));
    }
    std::shared_ptr<BVBase> shownAlbumGrid() {
        return shownLoaded(BVAlbums::initWithRootTitle<BVAlbumsPad>("", Value()));
    }
};

struct ScreenCase {
    const char* name;
    std::function<std::shared_ptr<BVBase>()> show;
};

// A field typed on the desktop's keyboard, and one whose picker shows in
// the keyboard's place over the lists, begins and ends editing as a click
// and Escape do: each table keeps its frame (the track list's beside its
// cover column) and the place it was scrolled to.
TEST_F(FieldElsewhereTest, AFieldElsewhereLeavesTheTablesBehindItAsTheyWere) {
    const ScreenCase screens[] = {
        {"a track list beside its cover",
         [&] { return shown<BVTracksPad>("Songs", item({{"artist_id", 1}}), BVTracks::kGroupedByAlbumSort); }},
        {"the albums grid", [&] { return shownAlbumGrid(); }},
    };
    auto typed = std::make_shared<TextField>(Rect{300, 600, 200, 30});
    auto picked = std::make_shared<TextField>(Rect{300, 600, 200, 30});
    picked->setInputView(std::make_shared<View>(Rect{0, 0, 1024, 260}));
    for (const ScreenCase& c : screens) {
        std::shared_ptr<BVBase> screen = c.show();
        BVTableView& table = screen->tableView();
        table.setContentOffset({0, table.contentSize().height});
        window->layoutIfNeeded();
        const Rect frame = table.frame();
        const Point offset = table.contentOffset();
        ASSERT_GT(frame.minX() + offset.y, 0) << c.name << ": neither beside a column nor scrolled";
        for (const auto& field : {typed, picked}) {
            SCOPED_TRACE(std::string(c.name) + (field == picked ? ", a picker" : ", typed"));
            window->addSubview(field);
            ASSERT_TRUE(driver->tap(*field)) << driver->problem();
            ASSERT_TRUE(field->isEditing());
            advance(0.4);
            window->endEditing(false);
            advance(0.4);
            EXPECT_EQ(table.frame(), frame);
            EXPECT_EQ(table.contentOffset(), offset);
            field->removeFromSuperview();
        }
    }
}

}  // namespace
}  // namespace hv
