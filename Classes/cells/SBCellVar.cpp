/*
 * Draws and measures a row of wrapped text with optional large artwork above it. cellHeightForItem
 * works from the item and the screen alone, while drawItem fills a cell that may have drawn
 * another row before. Both pass their text through the same cut and the same measure, so the cost
 * stays bounded for very long texts. drawItem settles the image source first, then places the
 * artwork, which decides where the text starts, and keeps the whole text in text_ for the spoken
 * label.
 */
#include "SBCellVar.h"

#include <algorithm>

#include "Classes/library/HVMenu.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/NPUIArtworkView.h"
#include "MenuCellScreen.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

constexpr double kSBCellVarArtworkSide = 300;

// Made once for all rows, measuring and drawing alike.
const std::shared_ptr<Font>& sbCellVarTextFont() {
    // Allocated once and not freed, so the reference stays valid for the whole run, even while
    // other statics are destroyed at exit.
    static auto* font = new std::shared_ptr<Font>(Font::systemFontOfSize(15));
    return *font;
}

// The text under the key written in any letter case; empty for none.
std::string sbCellVarTextInAnyCase(const Value& item, std::string_view key) {
    if (!item.isDictionary()) return "";
    for (const Value& name : item.allKeys()) {
        // The item's key is lowered but the key asked for is not, so callers have to pass it in
        // lower case. The first match wins.
        if (!name.isString() || lowercased(name.string()) != key) continue;
        Value text = item.objectForKey(name);
        return text.isString() ? text.string() : text.description();
    }
    return "";
}

// Asked apart from the text itself, because a "textarea" that is present but empty still takes
// precedence over "text".
bool sbCellVarHasKeyInAnyCase(const Value& item, std::string_view key) {
    if (!item.isDictionary()) return false;
    for (const Value& name : item.allKeys())
        if (name.isString() && lowercased(name.string()) == key) return true;
    return false;
}

// No more of the text than can show within the height: a line is at
// least the font's line height, and wrapping only adds lines, so a text of
// thousands of lines is measured and drawn as fast as a screenful.
std::string sbCellVarShownPart(const std::string& text, double width, double height) {
    const Font& font = *sbCellVarTextFont();
    // With a line height of 18 and a height of 1999 this gives 111 + 1 = 112 lines, the extra one
    // for a line that shows in part. At width 300 the text is also capped at 112 * 301 = 33712
    // characters, which bounds a text with few newlines.
    size_t lines = size_t(height / font.lineHeight()) + 1;
    size_t charactersPerLine = size_t(std::max(width, 1.0)) + 1;
    size_t end = 0;
    // After each round end lies just past a newline. When the newlines run out it becomes npos,
    // and the character cap alone decides the cut.
    for (size_t line = 0; line < lines && end != std::string::npos; ++line) {
        size_t next = text.find('\n', end);
        end = next == std::string::npos ? next : next + 1;
    }
    return text.substr(0, std::min(end, lines * charactersPerLine));
}

double sbCellVarTextHeight(const std::string& text, double width, double height) {
    return sizeWithFont(sbCellVarShownPart(text, width, height), *sbCellVarTextFont(), {std::max(width, 1.0), height},
                        LineBreakMode::WordWrap)
        .height;
}

bool sbCellVarShowsBigArtwork(const Value& item, const MenuCellScreen& menu) {
    return (item.isDictionary() && item.objectForKey("showBigArtwork")) || menu.isSlideshow();
}

}  // namespace

SBCellVar::SBCellVar() : SBCellBase(TableViewCellStyle::Default, cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBCellVar::produceCell() {
    // The constructor leaves the artwork and the label null, so makeParts has to run before the
    // cell is measured, drawn or spoken.
    auto cell = std::make_shared<SBCellVar>();
    cell->makeParts();
    return cell;
}

void SBCellVar::makeParts() {
    artwork_ = std::make_shared<NPUIArtworkView>(Rect{0, 0, 10, 10});
    artwork_->setTag(kArtworkTag);
    artwork_->setHidden(true);
    // The cast gives the target the same class as the member pointer beside it.
    artwork_->addTarget(static_cast<SBCellBase*>(this), &SBCellBase::directPlay, TouchUpInside);
    contentView().addSubview(artwork_);
    textView_ = std::make_shared<Label>(Rect{0, 0, 320, cellHeight()});
    textView_->setFont(sbCellVarTextFont());
    textView_->setNumberOfLines(0);
    textView_->setLineBreakMode(LineBreakMode::WordWrap);
    contentView().addSubview(textView_);
}

double SBCellVar::cellHeightForItem(const Value& item, const HVMenu*, MenuCellScreen& menu) {
    double width = menu.cellTableView().bounds().width() - 20;
    if (sbCellVarHasKeyInAnyCase(item, "textarea"))
        return std::max(sbCellVarTextHeight(sbCellVarTextInAnyCase(item, "textarea"), width, 1999) + 10, kMinimumHeight);
    Value text = item.isDictionary() ? item.objectForKey("text") : Value();
    std::string shown = text.isString() ? text.string() : std::string();
    bool icon = item.isDictionary() && item.objectForKey("icon");
    // No minimum is needed here, as the artwork alone takes 310 points. The limits are paired:
    // 1699 + 310 and 1999 + 10 both come to 2009.
    if (icon && sbCellVarShowsBigArtwork(item, menu))
        return shown.empty() ? kArtworkHeight : sbCellVarTextHeight(shown, width, 1699) + kArtworkHeight;
    if (!text) return kMinimumHeight;
    return std::max(sbCellVarTextHeight(shown, width, 1999) + 10, kMinimumHeight);
}

double SBCellVar::cellHeight() const {
    auto screen = menu();
    // Without a screen there is no table width to wrap the text to, so the minimum stands in.
    if (!screen) return kMinimumHeight;
    auto list = elements().list.lock();
    return cellHeightForItem(dataset(), list.get(), *screen);
}

// A row without large artwork keeps no image source from the row the cell
// drew before.
void SBCellVar::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                         const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    makeStatesForItem(item, list, menu);
    bool big = sbCellVarShowsBigArtwork(item, *menu);
    setHasBigArtwork(big);
    if (big) {
        findImageForItem(item, list.get());
    } else {
        mutableElements().imagePath = Value();
    }
    std::shared_ptr<Image> image = getImage();

    double width = menu->cellTableView().frame().width() - 20;
    double textTop = placeArtwork(width);
    setImage(image);
    text_ = sbCellVarHasKeyInAnyCase(item, "textarea") ? sbCellVarTextInAnyCase(item, "textarea")
                                                       : sbCellVarTextInAnyCase(item, "text");
    if (menu->isContextMenu()) width -= 20;
    // The label gets the cut text. The frame's height below is measured from text_ with the same
    // width and limit, so it fits exactly the part shown.
    textView_->setText(sbCellVarShownPart(text_, width, 2000));
    textView_->setTextColor(list && list->isError() ? Color{0.3, 0, 0, 1} : menu->bvTextColor());
    textView_->setBackgroundColor(menu->bvBackgroundColor());
    textView_->setFrame({10, textTop, width, sbCellVarTextHeight(text_, width, 2000) + 9});
    textView_->setHidden(text_.empty());
    // Comes after text_ is set, since spokenLabel reads it.
    setAccessibilityLabel(spokenLabel());
    artwork_->setAccessibilityLabel(spokenLabel());
}

double SBCellVar::placeArtwork(double width) {
    artwork_->setHidden(!hasArtwork());
    if (!hasArtwork()) {
        artwork_->setFrame({0, 0, 10, 10});
        return 0;
    }
    // A 768-point table leaves a width of 748 and a side of 300; a 240-point table leaves 220 for
    // both.
    double side = std::min(width, kSBCellVarArtworkSide);
    artwork_->setFrame({10, 10, side, side});
    // The rectangle first: the image is fitted into it as it is set.
    artwork_->setRect({0, 10, side, side});
    return kSBCellVarArtworkSide;
}

void SBCellVar::setImage(const std::shared_ptr<Image>& image) {
    artwork_->setImage(drawable(image, artwork_->image()));
}

std::shared_ptr<DrawableImage> SBCellVar::artworkImage() const {
    // A hidden view counts as no artwork, even if it still holds an image.
    return artwork_->isHidden() ? nullptr : artwork_->image();
}

void SBCellVar::willDisplayCellforRowAtIndexPath(const IndexPath& path) { paintControlRow(rowColor(path), *textView_); }

std::string SBCellVar::spokenLabel() const { return text_.empty() ? StringTable::text("empty", "empty") : text_; }

}  // namespace hv
