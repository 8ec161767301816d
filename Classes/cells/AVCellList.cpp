/*
 * Draws one album row from the server's dictionary and supplies the parts that the grid cell
 * shares. drawAlbum() first resets the cell's elements and flags, then sets the accessory, then
 * the cover id, and last shows cover and text in the width that remains. That order matters, since
 * the accessory depends on the index flag and the width on both. The list is held weakly, so a
 * cell does not keep it alive.
 */
#include "AVCellList.h"

#include "Classes/library/HVAlbums.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/StringTable.h"
#include "MenuCellScreen.h"
#include "Platform/Image/Image.h"

namespace hv {

namespace {

// The text's margins: both sides of the text, the accessory's room, the
// index's room.
constexpr double kAVCellListMargins = 22;
constexpr double kAVCellListAccessoryRoom = 15;
constexpr double kAVCellListIndexRoom = 9;

}  // namespace

AVCellList::AVCellList(std::string reuseIdentifier) : SBCellImage(std::move(reuseIdentifier)) {}

std::shared_ptr<SBCellBase> AVCellList::produceCell() {
    auto cell = std::make_shared<AVCellList>();
    // drawAlbum() draws nothing in a cell without its parts.
    cell->addParts();
    return cell;
}

std::string AVCellList::rowText(const Value& row, const char* key) {
    return idText(row.isDictionary() ? row.objectForKey(key) : Value());
}

std::string AVCellList::yearText(const Value& row) {
    std::string year = rowText(row, "year");
    return year == "0" ? "" : year;
}

void AVCellList::makeAlbumStates(const Value& row, const std::shared_ptr<HVBaseList>& list,
                                 const std::shared_ptr<MenuCellScreen>& screen) {
    SBCElementContainer& elements = mutableElements();
    // A fresh container drops all that a reused cell held for its former row, the cover id
    // included, so that id must be set after this call.
    elements = SBCElementContainer();
    elements.dataset = row;
    elements.menu = screen;
    albums_ = list;
    setHasItems(row.isDictionary());
    setHasLoop(false);
    setHasRadio(false);
    // 25 albums show no index, 26 do.
    setHasIndex(screen && screen->count() > kRowsWithoutIndex);
    setHasArtwork(true);
}

void AVCellList::configureAlbumAccessory(MenuCellScreen& screen) {
    if (hasIndex()) {
        setAccessoryType(TableViewCellAccessoryType::None);
        setAccessoryView(nullptr);
        return;
    }
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    setAccessoryView(screen.bvAccessoryView());
}

std::shared_ptr<Image> AVCellList::getImage() {
    setHasArtwork(true);
    const Value& id = elements().imagePath;
    // The id comes from the elements drawAlbum() filled; without one there is no cover to ask for.
    return id ? HVAlbums::getArtworkWithID(id) : nullptr;
}

void AVCellList::drawAlbum(const Value& row, const std::shared_ptr<HVBaseList>& list,
                           const std::shared_ptr<MenuCellScreen>& screen) {
    if (!screen || !hasParts()) return;
    makeAlbumStates(row, list, screen);
    configureAlbumAccessory(*screen);
    mutableElements().imagePath = row.isDictionary() ? numericalForKey(row, "id") : Value();
    // A table 320 wide leaves 298 for cover and text, 283 beside an accessory or 289 beside the
    // index.
    double width = tableWidth() - kAVCellListMargins;
    if (hasAccessory()) {
        width -= kAVCellListAccessoryRoom;
    } else if (hasIndex()) {
        width -= kAVCellListIndexRoom;
    }
    showArtworkAndText({rowText(row, "album"), rowText(row, "artist"), yearText(row)}, width, *screen);
}

std::string AVCellList::spokenLabel() const {
    const Value& row = dataset();
    std::string by = StringTable::text("BY", "by");
    std::string label = rowText(row, "album") + ", " + by + " " + rowText(row, "artist");
    std::string year = yearText(row);
    if (!year.empty()) label += ", " + StringTable::text("FROM", "from") + " " + year;
    return label;
}

}  // namespace hv
