/*
 * Shows a server menu either as a list, one item to a table row, or as a cover grid that packs
 * several items into one row. In the grid two kinds of index path are in play: table paths
 * (section, grid row) and content paths (section, item). The grouping that translates between them
 * is worked out afresh from the list on each call, and most table callbacks translate first and
 * then hand over to BVMenu, which thinks in items. The view mode and the cover grid belong to the
 * class, so a change of mode on one screen holds for the others too.
 */
#include "BVMenuPad.h"

#include <algorithm>

#include "Classes/cells/AVCellCovers.h"
#include "Classes/cells/SBCellCovers.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"
#include "MenuValues.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

constexpr const char* kBVMenuPadFirstMode = "SBCellBase";
constexpr double kBVMenuPadControlWidth = 90;
constexpr double kBVMenuPadRowGap = 1;

// Allocated once and never destroyed, so the reference stays valid even while other static objects
// are torn down at exit.
std::string& bvMenuPadCellMode() {
    static auto* mode = new std::string(kBVMenuPadFirstMode);
    return *mode;
}

bool bvMenuPadHasIcon(const Value& item) {
    return MenuValues::holdsValue(item, Value("icon")) || MenuValues::holdsValue(item, Value("icon-id"));
}

}  // namespace

std::shared_ptr<BVMenuPad> BVMenuPad::initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window) {
    // A query without a "cmd" array makes no screen, so the caller must be ready for nullptr.
    if (!window.query["cmd"].isArray()) return nullptr;
    auto screen = initWithTitle<BVMenuPad>(window.title, window.query, Value(), window.menuId, window.sortOrder);
    // Being modal also keeps createViewModeControl from adding the list/cover switch.
    screen->setIsModal(true);
    screen->addCustomItems(window.customItems);
    return screen;
}

// The grid gets callbacks rather than values, so it sees the current mode, table and row size each
// time it asks. The table callback answers nullptr until a table exists.
BVMenuPad::BVMenuPad()
    : grid_(coverGrid(), {[this] { return hasTableView() ? &tableView() : nullptr; }, [this] { return isCoverMode(); },
                          [this] { return itemsPerRow(); }, [this] { return minRowsForIndex(); }}) {}

const std::string& BVMenuPad::cellMode() { return bvMenuPadCellMode(); }

void BVMenuPad::setCellMode(const std::string& mode) { bvMenuPadCellMode() = mode; }

CoverGrid& BVMenuPad::coverGrid() {
    static CoverGrid shared;
    return shared;
}

void BVMenuPad::resetClassStateForTesting() {
    setCellMode(kBVMenuPadFirstMode);
    coverGrid() = CoverGrid();
}

// The shared mode alone is not enough: a menu without images stays a list even while other screens
// show covers.
bool BVMenuPad::isCoverMode() const {
    HVMenu* menu = menuList();
    return cellMode() == kCoverMode && menu && menu->hasImages();
}

int BVMenuPad::itemsPerRow() {
    if (cellMode() != kCoverMode || !hasTableView()) return 1;
    return AVCellCovers::itemsPerRow(tableView());
}

// ---- the view mode

void BVMenuPad::announceListNew(HVBaseList* list) {
    createViewModeControl();
    BVMenu::announceListNew(list);
}

void BVMenuPad::createViewModeControl() {
    HVMenu* menu = menuList();
    // Runs for each new list, but the existing button stops a second control from being made.
    if (playModeButton() || isModal() || !menu || !menu->hasImages()) return;
    NPUISegmentedControl& control = makePlayModeButton(kBVMenuPadControlWidth);
    control.setAutoresizingMask(0);
    CoverGrid::addViewModes(control, this, &BVMenuPad::changeViewMode, kListMode, kCoverMode);
    // Another mode (the first start's) shows the list.
    control.setMode(Value(cellMode() == kCoverMode ? kCoverMode : kListMode));
}

void BVMenuPad::changeViewMode(Control& control) {
    std::optional<std::string> mode = CoverGridTable::newMode(control, cellMode(), kModeKey);
    if (!mode) return;
    // The mode must change before the reload, because the reloaded rows are counted and drawn by
    // it.
    setCellMode(*mode);
    grid_.reload();
    grid_.showPinchRecognizer(weak_from_this());
}

void BVMenuPad::viewWillAppear(bool animated) {
    // The stored mode is taken over first, since the grid calls below and the base class may ask
    // this screen for its mode.
    if (auto stored = CoverGridTable::restore(kModeKey, kListMode, kCoverMode, playModeButton())) setCellMode(*stored);
    grid_.showPinchRecognizer(weak_from_this());
    grid_.setIndexMinimum();
    BVMenu::viewWillAppear(animated);
}

// Turning the device can change how many covers fit across, which regroups the items, so the rows
// are all loaded again.
void BVMenuPad::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) { tableView().reloadData(); }

// ---- the grid's rows

std::vector<BVMenuPad::GridRow> BVMenuPad::gridRows(int section) {
    // Cuts a section into rows of {first item, covers}; covers is 0 for an item the menu lists as
    // plain, which gets a row to itself. With 7 items, 3 per row and item 4 plain, the rows are
    // {0,3}, {3,1}, {4,0}, {5,2}.
    std::vector<GridRow> rows;
    HVMenu* menu = menuList();
    if (!menu) return rows;
    int items = BVMenu::numberOfRowsInSection(tableView(), section);
    const HVMenu::IndexSet* plain = menu->indexSet4Section(section, offsetItem());
    int perRow = itemsPerRow();
    GridRow run{0, 0};
    // Storing a run also empties it, so closing again after a full row, or at the end, adds
    // nothing.
    auto closeRun = [&] {
        if (run.covers > 0) rows.push_back(std::exchange(run, {0, 0}));
    };
    for (int item = 0; item < items; ++item) {
        if (plain && plain->count(item)) {
            closeRun();
            rows.push_back({item, 0});
            continue;
        }
        if (run.covers == 0) run.first = item;
        if (++run.covers == perRow) closeRun();
    }
    closeRun();
    return rows;
}

int BVMenuPad::numberOfRowsInSection(TableView& table, int section) {
    // With an offset item, section 0 stands ahead of the list's own sections and is never grouped
    // into covers.
    if (!isCoverMode() || (offsetItem() && section == 0)) return BVMenu::numberOfRowsInSection(table, section);
    return int(gridRows(section).size());
}

// Gives the first item of a table row and its number of covers: 1 in list mode, 0 for a plain row
// in the grid. In the example of gridRows, row 3 gives item 5 with 2 covers. The offset section
// (list section -1) and rows past the end give nullopt.
std::optional<std::pair<IndexPath, int>> BVMenuPad::contentIndexPathForIndexPath(const IndexPath& tablePath) {
    if (!isCoverMode()) return std::pair{tablePath, 1};
    HVMenu* menu = menuList();
    int listSection = tablePath[0] - (offsetItem() ? 1 : 0);
    if (!menu || listSection < 0 || size_t(listSection) >= menu->indexes().size()) return std::nullopt;
    std::vector<GridRow> rows = gridRows(tablePath[0]);
    if (tablePath[1] < 0 || size_t(tablePath[1]) >= rows.size()) return std::nullopt;
    const GridRow& row = rows[size_t(tablePath[1])];
    return std::pair{IndexPath{tablePath[0], row.first}, row.covers};
}

// The reverse way: the grid row of an item and its place in that row. In the same example item 6
// gives {3, 1}. An item found in no row is returned as its own row number at place 0.
std::pair<int, int> BVMenuPad::cellIndexForContentIndexPath(const IndexPath& contentPath) {
    if (!isCoverMode()) return {contentPath[1], 0};
    std::vector<GridRow> rows = gridRows(contentPath[0]);
    for (size_t at = 0; at < rows.size(); ++at) {
        const GridRow& row = rows[at];
        // A plain row has 0 covers but still holds one item, hence the minimum of 1.
        if (contentPath[1] >= row.first && contentPath[1] < row.first + std::max(row.covers, 1))
            return {int(at), contentPath[1] - row.first};
    }
    return {contentPath[1], 0};
}

IndexPath BVMenuPad::contentPath(const IndexPath& tablePath) {
    auto content = contentIndexPathForIndexPath(tablePath);
    return content ? content->first : tablePath;
}

// ---- cells

std::string BVMenuPad::findCellIdentifierForIndexPath(const IndexPath& path) {
    return cellIdentifierForItem(itemAt(contentPath(path)));
}

std::string BVMenuPad::cellIdentifierForItem(const Value& item) {
    // The order decides: a text area wins over a control, and a control over the image layouts. In
    // the grid, an item without an icon still gets the list cell.
    if (MenuValues::holdsValue(item, MenuValues::keyInAnyCase(item, "textarea"))) return "SBCellVar";
    if (std::string control = MenuValues::controlCellClass(item); !control.empty()) return control;
    HVMenu* menu = menuList();
    if ((menu && menu->hasImages()) || windowFieldsToConsult(item)["menuStyle"] == Value("multiline")) {
        return isCoverMode() && bvMenuPadHasIcon(item) ? kCoverMode : kListMode;
    }
    return menu && menu->maxLines() >= 2 ? "SBCellDual" : "SBCellBase";
}

void BVMenuPad::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (!isCoverMode()) return BVMenu::configureCell(cell, path);
    auto content = contentIndexPathForIndexPath(path);
    if (!content) return;
    auto* covers = dynamic_cast<SBCellCovers*>(&cell);
    if (!covers) return BVMenu::configureCell(cell, content->first);
    HVMenu* menu = menuList();
    int first = menu->rowForIndexPath(content->first, offsetItem());
    // The cells receive the screen as a shared pointer, so it must already be owned by one.
    covers->drawItems(content->second, first, sharedList(), std::dynamic_pointer_cast<MenuCellScreen>(shared_from_this()));
}

double BVMenuPad::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    // The grid is worked out once for the row, not once for its class and again for its item.
    Value item = itemAt(contentPath(path));
    return cellHeight(cellIdentifierForItem(item), item) + kBVMenuPadRowGap;
}

// ---- artwork

void BVMenuPad::announceImageLoaded(const std::shared_ptr<Image>& image, int row, const Value& albumId) {
    if (isCoverMode() && hasTableView()) {
        for (TableViewCell* cell : tableView().visibleCells()) {
            if (auto* covers = dynamic_cast<AVCellCovers*>(cell)) covers->tryImage(image, row, albumId);
        }
    }
    // Cover cells are offered the image above; the base class is still called for the other rows.
    BVMenu::announceImageLoaded(image, row, albumId);
}

void BVMenuPad::announceTrackImageLoaded(const std::shared_ptr<Image>& image, const Value& trackId,
                                         const Value& albumId) {
    if (!isCoverMode()) return BVMenu::announceTrackImageLoaded(image, trackId, albumId);
    HVAlbums::setTrackToAlbum(trackId, albumId);
    Value track(idText(trackId));
    for (TableViewCell* cell : tableView().visibleCells()) {
        if (auto* covers = dynamic_cast<SBCellCovers*>(cell)) covers->tryTrackImage(image, track, albumId);
    }
}

// ---- selection and context menus

std::optional<IndexPath> BVMenuPad::willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    // A row of covers is not selectable as a whole, as it stands for several items; each cover
    // reports its own item through selectContentRow. Plain rows in the grid stay selectable.
    if (isCoverMode() && findCellIdentifierForIndexPath(path) == kCoverMode) return std::nullopt;
    return path;
}

void BVMenuPad::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    // Deselecting needs the table's own path, so it comes before the translation to an item.
    table.deselectRowAtIndexPath(path, true);
    BVMenu::didSelectRowAtIndexPath(table, contentPath(path));
}

void BVMenuPad::directPlayWithIndexPath(const IndexPath& path) { BVMenu::directPlayWithIndexPath(contentPath(path)); }

// A cover's menu points at the cover.
Rect BVMenuPad::contextMenuAnchor(const std::optional<IndexPath>& path) {
    // The path here is a content path, unlike in the selection callbacks, so it is turned back
    // into a grid row and a place within it.
    if (!path || cellMode() != kCoverMode) return BVMenu::contextMenuAnchor(path);
    auto [row, place] = cellIndexForContentIndexPath(*path);
    TableViewCell* cell = tableView().cellForRowAtIndexPath(IndexPath{(*path)[0], row});
    // Without a cell for the row there is nothing to point at, and the anchor is an empty
    // rectangle.
    if (!cell) return {};
    auto* covers = dynamic_cast<AVCellCovers*>(cell);
    if (!covers) return cell->frame();
    // The cover's frame is relative to the cell's content view and is converted to the table's
    // coordinates.
    return covers->contentView().convertRectTo(covers->itemFrame(place), &tableView());
}

}  // namespace hv
