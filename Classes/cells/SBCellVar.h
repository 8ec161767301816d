#pragma once

#include "SBCellBase.h"

namespace hv {

class Label;
class NPUIArtworkView;

// A server-menu row of text that may run over many lines ("textarea", or
// "text"), with the item's artwork large above it when the item asks for
// it ("showBigArtwork") or the menu is a slideshow, fitted without
// distortion. Its height follows the text; a tap on the artwork selects the
// row, a finger held on it plays the row (the table screen's
// directPlayWithIndexPath). Main thread only.
class SBCellVar : public SBCellBase {
public:
    static constexpr int kArtworkTag = -5;
    static constexpr double kMinimumHeight = 50;
    static constexpr double kArtworkHeight = 310;

    SBCellVar();
    std::string className() const override { return "SBCellVar"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellVar"; }
    // The row's height for the item in the screen.
    static double cellHeightForItem(const Value& item, const HVMenu* list, MenuCellScreen& menu);
    // The measure for the item, list and screen the cell draws now.
    double cellHeight() const override;
    bool scaleImage() const override { return false; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    void willDisplayCellforRowAtIndexPath(const IndexPath& path) override;
    void setImage(const std::shared_ptr<Image>& image) override;
    std::string spokenLabel() const override;

    NPUIArtworkView& artwork() const { return *artwork_; }
    Label& textView() const { return *textView_; }
    const std::string& text() const { return text_; }
    // The image the artwork shows; nullptr for none.
    std::shared_ptr<DrawableImage> artworkImage() const;

private:
    void makeParts();
    // Places the artwork for the table's width; the y the text starts at.
    double placeArtwork(double width);

    std::shared_ptr<NPUIArtworkView> artwork_;
    std::shared_ptr<Label> textView_;
    std::string text_;
};

}  // namespace hv
