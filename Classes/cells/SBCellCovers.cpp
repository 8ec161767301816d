/*
 * Draws one row of a cover grid, with an image and up to two lines of text per slot. drawItems
 * sets up the row, then fills elementArray_ with one container per slot and shows or hides that
 * slot's views. Images that arrive later come through tryImage or tryTrackImage, which search
 * those containers for slots waiting for them and pass the matches to takeImage. The containers
 * must therefore match what the last drawItems showed.
 */
#include "SBCellCovers.h"

#include "Classes/library/HVMenu.h"
#include "Classes/views/HVImageControl.h"
#include "MenuCellScreen.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

// A one-line text wraps over the room of two lines; two lines take one each.
constexpr double kSBCellCoversWrappedHeight = 33;
constexpr double kSBCellCoversLineHeight = 16;
constexpr double kSBCellCoversSmallestFont = 11;

}  // namespace

SBCellCovers::SBCellCovers(std::string reuseIdentifier) : AVCellCovers(std::move(reuseIdentifier)) {}

std::shared_ptr<SBCellBase> SBCellCovers::produceCell() { return std::make_shared<SBCellCovers>(); }

std::shared_ptr<Font> SBCellCovers::textFont() const {
    // Made on first use and never destroyed, so a cell still alive at exit cannot meet a destroyed
    // font.
    static auto* font = new std::shared_ptr<Font>(Font::systemFontOfSize(13));
    return *font;
}

void SBCellCovers::drawItems(int count, int first, const std::shared_ptr<HVBaseList>& list,
                             const std::shared_ptr<MenuCellScreen>& screen) {
    if (!screen) return;
    auto menuList = std::dynamic_pointer_cast<HVMenu>(list);
    int perRow = beginRow(count, first, list, screen);
    TableView& table = screen->cellTableView();
    // A row is laid out again only when its slot count or cover width changed, as when a cell used
    // for 3 covers now has 4. This comes before the loop, which indexes the cover and label lists
    // up to perRow; the empty() test guards front().
    if (size_t(perRow) != coverImages().size() || coverImages().empty() ||
        coverImages().front()->frame().width() != coverSize()) {
        layoutItems(perRow, itemSize(table), screen->bvBackgroundColor());
    }
    elementArray_.resize(size_t(perRow));
    for (size_t slot = 0; slot < size_t(perRow); ++slot) {
        SBCElementContainer& elements = elementArray_[slot];
        HVImageControl& cover = *coverImages()[slot];
        // With 4 slots and a count of 2, slots 2 and 3 are hidden. A list that is not an HVMenu
        // hides the whole row.
        bool shown = int(slot) < count && menuList;
        if (!shown) {
            // Drops the elements of the item this slot showed before the cell was reused.
            elements = SBCElementContainer();
            cover.setHidden(true);
            albumLabels()[slot]->setHidden(true);
            artistLabels()[slot]->setHidden(true);
            continue;
        }
        Value item = menuList->entryForRow(first + int(slot));
        makeStatesForElements(elements, item, menuList, screen);
        std::string text = itemText(item);
        showText(slot, text);
        cover.setHidden(false);
        cover.setAccessibilityLabel(text);
        findImageForElements(elements, item, menuList.get());
        cover.setImage(drawable(getImageForElements(elements), cover.image()));
        createShadowForCover(cover, cover.image());
    }
}

// Sets up both labels on either path, because a reused slot may last have shown the other form.
// "A\nB\nC" shows A and B and drops C.
void SBCellCovers::showText(size_t slot, const std::string& text) {
    Label& first = *albumLabels()[slot];
    Label& second = *artistLabels()[slot];
    std::vector<std::string> lines = splitLines(text);
    first.setHidden(false);
    first.setAdjustsFontSizeToFitWidth(true);
    first.setMinimumFontSize(kSBCellCoversSmallestFont);
    Rect frame = first.frame();
    if (lines.size() < 2) {
        first.setText(lines.empty() ? "" : lines[0]);
        first.setNumberOfLines(0);
        first.setLineBreakMode(LineBreakMode::WordWrap);
        // Only the height changes, so a label cut to 16 by an earlier two-line text gets its 33
        // back.
        first.setFrame({frame.minX(), frame.minY(), frame.width(), kSBCellCoversWrappedHeight});
        second.setText("");
        second.setHidden(true);
        return;
    }
    first.setText(lines[0]);
    first.setNumberOfLines(1);
    first.setLineBreakMode(LineBreakMode::MiddleTruncation);
    first.setFrame({frame.minX(), frame.minY(), frame.width(), kSBCellCoversLineHeight});
    second.setText(lines[1]);
    second.setNumberOfLines(1);
    second.setAdjustsFontSizeToFitWidth(true);
    second.setMinimumFontSize(kSBCellCoversSmallestFont);
    second.setHidden(false);
}

void SBCellCovers::takeImage(size_t slot, const std::shared_ptr<Image>& image) {
    HVImageControl& cover = *coverImages()[slot];
    cover.setImage(drawable(image, cover.image()));
    // The shadow follows the image the cover holds after drawable's choice, not the one passed in.
    createShadowForCover(cover, cover.image());
}

bool SBCellCovers::tryTrackImage(const std::shared_ptr<Image>& image, const Value& trackId, const Value&) {
    bool took = false;
    for (size_t slot = 0; slot < elementArray_.size() && int(slot) < numItems(); ++slot) {
        // The search goes on after a match, since several slots may wait for the same track.
        if (!awaitsTrackImage(elementArray_[slot], trackId)) continue;
        takeImage(slot, image);
        took = true;
    }
    return took;
}

bool SBCellCovers::tryImage(const std::shared_ptr<Image>& image, int row, const Value& id) {
    bool byLink = row == -1;
    bool took = false;
    for (size_t slot = 0; slot < elementArray_.size() && int(slot) < numItems(); ++slot) {
        const SBCElementContainer& elements = elementArray_[slot];
        if (!(byLink ? awaitsLinkedImage(elements, id) : awaitsAlbumImage(elements, id))) continue;
        takeImage(slot, image);
        // Only images by link count as taken: an album cover shown in two slots still returns
        // false, so false does not mean that nothing matched.
        took = took || byLink;
    }
    return took;
}

}  // namespace hv
