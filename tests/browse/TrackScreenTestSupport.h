#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/browse/BVPlaylistsTracks.h"
#include "Classes/browse/BVTracksPad.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/server/HVPlayer.h"
#include "MenuScreenTestSupport.h"

namespace hv {

// The track lists on the fake server's recorded library: album 2 "Sine
// Studies" (tracks 4-6) and album 3 "Square Moods" (7, 8) by artist 4, the
// playlist 9 "Evening" (4, 5, 6); the player "Kitchen" plays the other
// tracks of a list.
class TrackScreensTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        if (HasFatalFailure()) return;
        BVTracks::resetClassStateForTesting();
    }
    void TearDown() override {
        MenuScreenTest::TearDown();
        HVAlbums::releaseMaster();
        BVTracks::resetClassStateForTesting();
    }

    template <class Screen>
    std::shared_ptr<Screen> shown(const std::string& title, const Value& criterion, int sort) {
        return shownLoaded(std::make_shared<Screen>(title, criterion, sort));
    }
    // The screen in a tab, its list loaded and its rows laid out.
    template <class Screen>
    std::shared_ptr<Screen> shownLoaded(std::shared_ptr<Screen> screen) {
        showInTab(screen);
        EXPECT_TRUE(loaded(*screen));
        window->layoutIfNeeded();
        return screen;
    }
    void chooseMode(BVBase& screen, const std::string& label) {
        ASSERT_TRUE(screen.playModeButton());
        ASSERT_TRUE(driver->chooseSegment(*screen.playModeButton(), label));
        window->layoutIfNeeded();
    }
    std::vector<Value> tap(BVTracks& screen, const IndexPath& path) {
        return sentBy([&] { screen.didSelectRowAtIndexPath(screen.tableView(), path); });
    }
    static Label* label(View& view, int tag) { return dynamic_cast<Label*>(view.viewWithTag(tag)); }
    static Value sineStudies() { return item({{"album_id", 2}}); }
    static Value evening() { return item({{"playlist_id", 9}}); }
};

}  // namespace hv
