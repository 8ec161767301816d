#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AVCellCovers.h"

namespace hv {

// A row of a server menu's cover grid: a run of menu items with images,
// each as its artwork with its text below (one line wrapped, or the first
// two lines of a text with line breaks). Taps and presses reach the menu
// screen as its items' own. Main thread only.
class SBCellCovers : public AVCellCovers {
public:
    explicit SBCellCovers(std::string reuseIdentifier = cellIdentifier());
    std::string className() const override { return "SBCellCovers"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellCovers"; }

    void drawItems(int count, int first, const std::shared_ptr<HVBaseList>& list,
                   const std::shared_ptr<MenuCellScreen>& screen) override;
    // Covers go where the list rows would take them (SBCellBase's awaits):
    // an album's cover (row other than -1) reaches the items whose
    // parameters or track name that album by its whole id; an image loaded
    // by link (row -1) the items whose image path ends it. Whether a link
    // took it.
    bool tryImage(const std::shared_ptr<Image>& image, int row, const Value& id) override;
    // A track's cover reaches the items whose image path is that track's
    // whole id: the slot waiting for 23 never takes the cover of 1123.
    bool tryTrackImage(const std::shared_ptr<Image>& image, const Value& trackId, const Value& albumId);
    // The grid has no alternating rows.
    void willDisplayCellforRowAtIndexPath(const IndexPath&) override {}

    // One element container per slot.

protected:
    double shadowSize() const override { return 5; }
    bool useShadowPath() const override { return true; }
    std::shared_ptr<Font> textFont() const override;

private:
    void showText(size_t slot, const std::string& text);
    void takeImage(size_t slot, const std::shared_ptr<Image>& image);

    std::vector<SBCElementContainer> elementArray_;
};

}  // namespace hv
