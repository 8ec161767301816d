/*
 * Lays out a menu row as a square artwork with a text view beside it. produceCell builds the two
 * views, drawItem prepares the item's state, accessory and image and works out the free width, and
 * showArtworkAndText places everything. An image that arrives later goes through setImage and
 * leaves the text where it is.
 */
#include "SBCellImage.h"

#include "Classes/views/HVImageControl.h"
#include "MenuCellScreen.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Label.h"
#include "SBCellImageText.h"

namespace hv {

namespace {

// The text's margin at the left (after the artwork) and its inset from the
// row's top and bottom.
constexpr double kSBCellImageTextLeft = 11;
constexpr double kSBCellImageTextInset = 8;

}  // namespace

SBCellImage::SBCellImage(std::string reuseIdentifier)
    : SBCellBase(TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<SBCellBase> SBCellImage::produceCell() {
    auto cell = std::make_shared<SBCellImage>();
    // Not done in the constructor: addParts sizes the views by the virtual cellHeight(), which
    // there would not yet reach a derived cell's override.
    cell->addParts();
    return cell;
}

void SBCellImage::addParts() {
    double h = cellHeight();
    artwork_ = std::make_shared<HVImageControl>(Rect{0, 0, h, h});
    artwork_->setTag(kArtworkTag);
    artwork_->setContentMode(ContentMode::ScaleAspectFit);
    artwork_->setUserInteractionEnabled(false);
    contentView().addSubview(artwork_);
    textView_ = std::make_shared<SBCellImageText>(Rect{0, 0, 320, h});
    textView_->setUserInteractionEnabled(false);
    contentView().addSubview(textView_);
}

std::string SBCellImage::displayedText() const {
    if (!textView_ || textView_->textLines().empty()) return SBCellBase::displayedText();
    return textView_->textLines()[0];
}

void SBCellImage::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                           const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu || !textView_) return;
    makeStatesForItem(item, list, menu);
    configureAccessoryForItem(item, list.get(), *menu);
    findImageForItem(item, list.get());
    // On a 320-point table this gives 298; an accessory without a view of its own leaves 283, and
    // an index beside it 274. The artwork's share comes off later, in showArtworkAndText.
    double width = tableWidth() - 2 * kSBCellImageTextLeft;
    if (hasAccessory()) width -= accessoryView() ? accessoryView()->frame().width() : 15;
    if (hasIndex()) width -= 9;
    showArtworkAndText(splitLines(itemText(item)), width, *menu);
}

void SBCellImage::showArtworkAndText(const std::vector<std::string>& lines, double width, MenuCellScreen& menu) {
    double h = cellHeight();
    setHasArtwork(true);
    artwork_->setImage(drawable(getImage(), artwork_->image()));
    artwork_->setHidden(!hasArtwork());
    double left = kSBCellImageTextLeft;
    // At the height of 75 the text starts at 86 instead of 11 and loses 75 of its width.
    if (hasArtwork()) {
        left += h;
        width -= h;
    }
    textView_->setFrame({left, kSBCellImageTextInset, std::max(width, 0.0), h - 2 * kSBCellImageTextInset});
    // shared_from_this needs a cell owned by a shared_ptr, as produceCell makes it.
    textView_->setCell(std::static_pointer_cast<SBCellImage>(shared_from_this()));
    textView_->setBackgroundColor(menu.bvBackgroundColor());
    textView_->setTextLines(lines);
    textLabel().setText("");
    setAccessibilityLabel(spokenLabel());
}

void SBCellImage::willDisplayCellforRowAtIndexPath(const IndexPath& path) {
    Color color = rowColor(path);
    paintRow(color);
    // The text view has a background of its own, so it must follow the row's colour or stand out
    // as a block.
    if (textView_) textView_->setBackgroundColor(color);
}

void SBCellImage::setImage(const std::shared_ptr<Image>& image) {
    if (artwork_) artwork_->setImage(drawable(image, artwork_->image()));
}

}  // namespace hv
