#pragma once

#include "SBCellBase.h"

namespace hv {

class HVImageControl;
class SBCellImageText;

// A menu row with its artwork at the left and up to three lines of text
// beside it, for lists with images and windows of the "multiline" style;
// the base of the album cells and the special row. Main thread only.
class SBCellImage : public SBCellBase {
public:
    static constexpr double kCellHeight = 75;
    static constexpr int kArtworkTag = -5;

    explicit SBCellImage(std::string reuseIdentifier = cellIdentifier());
    std::string className() const override { return "SBCellImage"; }
    std::string displayedText() const override;
    // A new cell of the class with its artwork and text view.
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellImage"; }
    double cellHeight() const override { return kCellHeight; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    void willDisplayCellforRowAtIndexPath(const IndexPath& path) override;
    // The artwork shows the image that arrived; nothing else changes.
    void setImage(const std::shared_ptr<Image>& image) override;

    HVImageControl& artwork() const { return *artwork_; }
    // The artwork and text view are made (produceCell).
    bool hasParts() const { return textView_ != nullptr; }
    SBCellImageText& textView() const { return *textView_; }

protected:
    // Adds the artwork and the text view at the class's height; produceCell
    // calls it once the cell is made.
    void addParts();
    // Shows the row's artwork (hidden without a source) and places the
    // text beside it over the width left.
    void showArtworkAndText(const std::vector<std::string>& lines, double width, MenuCellScreen& menu);

private:
    std::shared_ptr<HVImageControl> artwork_;
    std::shared_ptr<SBCellImageText> textView_;
};

}  // namespace hv
