/*
 * Lets album screens switch between a list and a grid of covers by one view mode string shared by
 * the whole class, which also serves as the cell identifier. In the grid a table row holds
 * itemsPerRow() albums, so album places and table rows are converted by multiplying and dividing
 * by that number. List mode and the special row are largely left to BVAlbums. The mode has to be
 * settled before the table asks for rows, since counts, heights and cells follow from it.
 */
#include "BVAlbumsPad.h"

#include <typeinfo>

#include "Classes/cells/AVCellCovers.h"
#include "Classes/cells/SBCellBase.h"
#include "Classes/library/HVIndexElement.h"
#include "Classes/appstate/AppState.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

constexpr double kBVAlbumsPadControlWidth = 90;
// Every row is a point higher than its cell.
constexpr double kBVAlbumsPadRowGap = 1;

std::string& bvAlbumsPadViewMode() {
    static auto* mode = new std::string(BVAlbumsPad::kListMode);
    return *mode;
}

}  // namespace

const std::string& BVAlbumsPad::viewMode() { return bvAlbumsPadViewMode(); }

void BVAlbumsPad::setViewMode(const std::string& mode) { bvAlbumsPadViewMode() = mode; }

AlbumReadAhead& BVAlbumsPad::gridReadAhead() {
    static AlbumReadAhead shared(kGridReadAheadWindow);
    return shared;
}

CoverGrid& BVAlbumsPad::coverGrid() {
    static CoverGrid shared;
    return shared;
}

void BVAlbumsPad::resetClassStateForTesting() {
    setViewMode(kListMode);
    gridReadAhead().setState(0, 0);
    listReadAhead().setState(0, 0);
    coverGrid() = CoverGrid();
    AVCellCovers::setCoverSize(AVCellCovers::kDefaultCoverSize);
}

// grid_ asks through these functions, so it follows the current table and mode; the table is null
// until the screen has one.
BVAlbumsPad::BVAlbumsPad()
    : grid_(coverGrid(), {[this] { return hasTableView() ? &tableView() : nullptr; }, [this] { return isCoverMode(); },
                          [this] { return itemsPerRow(); }, [this] { return minRowsForIndex(); }}) {}

bool BVAlbumsPad::releasesMasterOnServerChange() const { return typeid(*this) == typeid(BVAlbumsPad); }

int BVAlbumsPad::itemsPerRow() { return isCoverMode() ? AVCellCovers::itemsPerRow(tableView()) : 1; }

// ---- the view mode

void BVAlbumsPad::createRightBarButton() {
    NPUISegmentedControl& control = makePlayModeButton(kBVAlbumsPadControlWidth);
    control.setAutoresizingMask(0);
    CoverGrid::addViewModes(control, this, &BVAlbumsPad::changeViewMode, kListMode, kCoverMode);
    // The control and the class-wide mode are set together so that they agree; a stored mode
    // replaces this one in viewWillAppear.
    control.setMode(Value(kCoverMode));
    setViewMode(kCoverMode);
}

// The album first in view stays first in view: a switch that kept the
// offset would show another part of the list, as the grid is shorter.
void BVAlbumsPad::changeViewMode(Control& control) {
    std::optional<std::string> mode = CoverGridTable::newMode(control, viewMode(), kModeKey);
    if (!mode) return;
    // Taken before the mode changes, because it multiplies by the old itemsPerRow(), while the
    // scroll below divides by the new one. With four covers in a row, grid row 5 becomes list row
    // 20, and list row 22 becomes grid row 5.
    std::optional<IndexPath> firstAlbum = firstAlbumInView();
    setViewMode(*mode);
    tableView().setSeparatorStyle(separatorStyle());
    grid_.reload();
    grid_.showPinchRecognizer(weak_from_this());
    if (firstAlbum)
        tableView().scrollToRowAtIndexPath({(*firstAlbum)[0], (*firstAlbum)[1] / itemsPerRow()},
                                           TableViewScrollPosition::Top, false);
}

// The album (section, place in the section) of the first row that shows at
// least half below its section's pinned header; in the grid, the first
// cover of that row. None when the special row comes first.
std::optional<IndexPath> BVAlbumsPad::firstAlbumInView() {
    TableView& table = tableView();
    const double top = table.contentOffset().y + table.contentInset().top;
    for (const IndexPath& path : table.indexPathsForVisibleRows()) {
        // With top at 100 and a header 20 high, a row from 80 to 157 has its middle at 118.5, less
        // than 120, and is passed over.
        if (table.rectForRowAtIndexPath(path).midY() < top + table.rectForHeaderInSection(path[0]).height()) continue;
        if (offsetItem() && path[0] == 0) return std::nullopt;
        return IndexPath{path[0], path[1] * itemsPerRow()};
    }
    return std::nullopt;
}

void BVAlbumsPad::viewWillAppear(bool animated) {
    if (auto stored = CoverGridTable::restore(kModeKey, kListMode, kCoverMode, playModeButton())) setViewMode(*stored);
    grid_.showPinchRecognizer(weak_from_this());
    grid_.setIndexMinimum();
    BVAlbums::viewWillAppear(animated);
}

// The number of covers in a row is worked out from the table, so a rotation can change the row
// count and which albums each row holds.
void BVAlbumsPad::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) { tableView().reloadData(); }

// ---- rows

int BVAlbumsPad::numberOfItemsInSection(int section) {
    if (offsetItem() && section == 0) return numberOfRowsInSpecialSection();
    // The call must name the base class: this class's override calls numberOfItemsInSection, and
    // the two would call each other without end.
    return BVAlbums::numberOfRowsInSection(tableView(), section);
}

int BVAlbumsPad::numberOfRowsInSection(TableView&, int section) {
    int items = numberOfItemsInSection(section);
    if (offsetItem() && section == 0) return items;
    int perRow = itemsPerRow();
    // Rounds up so that a part-filled last row counts: 10 albums at 4 a row give 13 / 4 = 3, and
    // no albums give 0.
    return (items + perRow - 1) / perRow;
}

void BVAlbumsPad::configureCell(TableViewCell& cell, const IndexPath& path) {
    bool special = offsetItem() && path[0] == 0;
    auto* covers = dynamic_cast<AVCellCovers*>(&cell);
    if (special || !isCoverMode() || !covers || !list()) return BVAlbums::configureCell(cell, path);
    int perRow = itemsPerRow();
    IndexPath first{path[0], path[1] * perRow};
    // The last row may be short: with 10 albums at 4 a row, row 2 starts at album 8 and draws 2.
    int count = std::min(perRow, numberOfItemsInSection(path[0]) - first[1]);
    int row = list()->rowForIndexPath(first, offsetItem());
    covers->drawItems(count, row, sharedList(), cellScreen());
    readAhead(gridReadAhead(), *list(), row);
}

double BVAlbumsPad::heightForRowAtIndexPath(TableView& table, const IndexPath& path) {
    bool special = offsetItem() && path[0] == 0;
    if (!special && isCoverMode()) return AVCellCovers::itemSize(table).height + kBVAlbumsPadRowGap;
    return BVAlbums::heightForRowAtIndexPath(table, path) + kBVAlbumsPadRowGap;
}

std::optional<IndexPath> BVAlbumsPad::willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    if (!isCoverMode() || (offsetItem() && path[0] == 0)) return path;
    // Refuses the selection, since didSelectRowAtIndexPath would take the grid row's number for an
    // album's place in the section.
    return std::nullopt;
}

void BVAlbumsPad::willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& path) {
    if (isCoverMode()) return;
    if (auto* menuCell = dynamic_cast<SBCellBase*>(&cell)) return menuCell->willDisplayCellforRowAtIndexPath(path);
    BVAlbums::willDisplayCell(table, cell, path);
}

void BVAlbumsPad::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    if (!isCoverMode()) return BVAlbums::announceImageLoaded(image, row, albumId);
    if (!list() || list()->count() == 0 || !hasTableView()) return;
    for (TableViewCell* cell : tableView().visibleCells()) {
        auto* covers = dynamic_cast<AVCellCovers*>(cell);
        if (covers && covers->tryImage(image, row, albumId)) return;
    }
}

void BVAlbumsPad::directPlayWithIndexPath(const IndexPath& path) {
    // A grid row does not name one album. The covers' menus come through contextMenuForContentRow,
    // which calls the base class directly and so does not meet this check.
    if (isCoverMode() && !(offsetItem() && path[0] == 0)) return;
    BVAlbums::directPlayWithIndexPath(path);
}

// In the grid the popover points at the album's cover.
Rect BVAlbumsPad::contextMenuAnchor(const std::optional<IndexPath>& path) {
    if (!path || !isCoverMode() || (offsetItem() && (*path)[0] == 0)) return BVAlbums::contextMenuAnchor(path);
    int perRow = itemsPerRow();
    // The path counts albums, not table rows: at 4 a row, album 9 is found in table row 2 as cover
    // 1.
    TableViewCell* cell = tableView().cellForRowAtIndexPath(IndexPath{(*path)[0], (*path)[1] / perRow});
    if (!cell) return {};
    auto* covers = dynamic_cast<AVCellCovers*>(cell);
    if (!covers) return cell->frame();
    return covers->contentView().convertRectTo(covers->itemFrame((*path)[1] % perRow), &tableView());
}

}  // namespace hv
