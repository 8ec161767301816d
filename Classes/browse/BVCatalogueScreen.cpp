/*
 * Provides what the catalogue screens share: titles, plain text cells, row lookup and the handling
 * of the shared master list. A spec supplies the texts, keys and list functions, so a subclass
 * adds little more than its special row and what a tap does. A root screen schedules a preload of
 * the master and takes the list when it first appears; a server change releases the master and may
 * schedule the preload again.
 */
#include "BVCatalogueScreen.h"

#include "Classes/library/CatalogueMaster.h"
#include "Classes/library/HVBaseList.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr int kRowsWithoutDisclosure = 26;

}  // namespace

// Both the member and the timer's lambda refer to the caller's spec without copying it, so the
// spec must live longer than the screen.
BVCatalogueScreen::BVCatalogueScreen(const CatalogueScreenSpec& spec, const std::string& title)
    : spec_(spec), preload_([&spec] { spec.master(); }) {
    setMasterRegistration(spec.catalogue().listeners().registerNotifier(this, kMasterListEvents));
    setTitles(title.empty() ? StringTable::text(spec.titleToken, spec.titleText) : title);
    preload_.schedule(spec.preloadDelay);
    setIsMaster(true);
}

// The timer gets an empty action because such a screen has no master to preload; the subclass sets
// the list afterwards.
BVCatalogueScreen::BVCatalogueScreen(const CatalogueScreenSpec& spec, const std::string& title, const Value& criterion)
    : spec_(spec), preload_([] {}) {
    setTitles(title);
    setCriterion(criterion);
}

void BVCatalogueScreen::setTitles(const std::string& title) {
    setTitle(title);
    navigationItem().setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
}

// The root screen takes its class's master at its first appearance.
void BVCatalogueScreen::viewWillAppear(bool animated) {
    // The list is set before the base class handles the appearance, and one that is already there
    // is kept.
    if (!list() && isMaster()) setList(spec_.master());
    BVBase::viewWillAppear(animated);
}

void BVCatalogueScreen::notifyServerChange(const Notification& notification) {
    BVBase::notifyServerChange(notification);
    if (!isMaster()) return;
    // The old master goes first, so that the preload cannot find the former server's list. Without
    // a server, or with one that has no music of its own, nothing is scheduled.
    spec_.releaseMaster();
    HVServer* server = HVServer::currentServer();
    if (server && server->hasMyMusic()) preload_.schedule(spec_.preloadDelay);
}

std::shared_ptr<TableViewCell> BVCatalogueScreen::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setBackgroundColor(bvBackgroundColor());
    cell->setOpaque(true);
    return cell;
}

void BVCatalogueScreen::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (offsetItem() && path[0] == 0) return configureSpecialCell(cell, path);
    cell.textLabel().setText(nameOf(rowAt(path)));
    // Set in both cases because a reused cell keeps its last accessory: 25 rows show the
    // indicator, 26 do not.
    cell.setAccessoryType(count() < kRowsWithoutDisclosure ? TableViewCellAccessoryType::DisclosureIndicator
                                                           : TableViewCellAccessoryType::None);
}

Value BVCatalogueScreen::rowAt(const IndexPath& path) const {
    if (offsetItem() && path[0] == 0) return Value();
    return list() ? list()->entryForIndexPath(path, offsetItem()) : Value();
}

std::string BVCatalogueScreen::nameOf(const Value& row) const {
    Value name = row.objectForKey(spec_.nameKey);
    return name.isString() ? name.string() : std::string();
}

// Joins the spec's element key and the row's id, so artist 42 gives "artist_id:42". Special rows
// and rows without an id give an empty string.
std::string BVCatalogueScreen::getElementForIndexPath(const IndexPath& path) {
    Value identifier = rowAt(path).objectForKey("id");
    if (!identifier || identifier.isNull()) return {};
    return std::string(spec_.elementKey) + ":" + identifier.stringValue();
}

// Unlike nameOf, this hands back the value as it is, even when it is not text.
Value BVCatalogueScreen::itemName4IndexPath(const IndexPath& path) {
    Value row = rowAt(path);
    return row.isDictionary() ? row.objectForKey(spec_.nameKey) : Value();
}

}  // namespace hv
