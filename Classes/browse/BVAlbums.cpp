/*
 * Shows albums in a table, drawn from one of three lists: the shared master, a list filtered by a
 * criterion, or the sorted master. One of the begin methods must run right after construction; it
 * sets the kind, the titles and the catalogue registrations that the other methods rely on.
 * Drawing an album row also asks for covers further on, and a loaded cover comes back through
 * announceImageLoaded. With offsetItem() set, section 0 holds the special row, so paths are tested
 * for it before an album is looked up.
 */
#include "BVAlbums.h"

#include <typeinfo>

#include "Classes/cells/AVCellList.h"
#include "Classes/cells/MenuCellRegistry.h"
#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVSortedAlbums.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

namespace {

constexpr int kBVAlbumsCriterionCapacity = 10;
constexpr int kBVAlbumsListCapacity = 750;
constexpr const char* kBVAlbumsTrackScreen = "BVTracksPad";

}  // namespace

// The list this returns is dropped: the timer only sees to it that the master has been asked for.
BVAlbums::BVAlbums() : masterTimer_([] { HVAlbums::albumsMaster(); }) {}

BVAlbums::~BVAlbums() = default;

AlbumReadAhead& BVAlbums::listReadAhead() {
    static AlbumReadAhead shared(kReadAheadWindow);
    return shared;
}

Value BVAlbums::cleanCriterion(const Value& criterion) {
    if (!criterion.isDictionary()) return Value();
    Value clean = Value::dictionary();
    // For example {"artist_id": 7, "album_id": 2} comes out as {"artist_id": 7}, and {"album_id":
    // 2} alone as nil.
    for (const char* key : {"genre_id", "artist_id", "track_id", "year", "compilation"}) {
        Value value = criterion.objectForKey(key);
        if (value) clean.setObject(value, Value(key));
    }
    return clean.count() > 0 ? clean : Value();
}

void BVAlbums::setTitles(const std::string& title) {
    setTitle(title);
    navigationItem().setTitle(title);
    navigationItem().setBackBarButtonItem(
        std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, this, [](BarButtonItem&) {}));
}

void BVAlbums::beginRoot(const std::string& title) {
    kind_ = Kind::Root;
    setMasterRegistration(HVAlbums::catalogue().listeners().registerNotifier(this, kMasterListEvents | ListEventImageLoaded));
    setTitles(title.empty() ? StringTable::text("ALBUMS", "Albums") : title);
    masterTimer_.schedule(kMasterDelay);
    setIsMaster(true);
}

void BVAlbums::beginCriterion(const std::string& title, const Value& criterion, int sortOrder, bool clean) {
    kind_ = Kind::Criterion;
    setTitles(title);
    // Taps build their track criterion from this one, not from query_, so keys that cleaning drops
    // narrow the album list but not the tracks opened from it.
    setCriterion(clean ? cleanCriterion(criterion) : criterion);
    setOffsetItem(bool(criterion));
    setMasterRegistration(HVAlbums::catalogue().listeners().registerNotifier(this, ListEventImageLoaded));
    query_ = criterion;
    listSort_ = sortOrder;
    // Comes last because takeList reads the kind, the query, the sort order and offsetItem().
    takeList();
}

void BVAlbums::beginSorted(const std::string& title) {
    kind_ = Kind::Sorted;
    setTitles(title);
    sortedRegistration_ = HVSortedAlbums::catalogue().listeners().registerNotifier(this, kMasterListEvents);
    setMasterRegistration(HVAlbums::catalogue().listeners().registerNotifier(this, kMasterListEvents | ListEventImageLoaded));
    takeList();
    setIsMaster(true);
}

// A criterion or sorted screen shown again after a server change makes
// its own list again rather than showing every album.
void BVAlbums::takeList() {
    // viewWillAppear comes here every time, so a list already held is kept; only a screen that has
    // lost its list gets a new one.
    if (list()) return;
    switch (kind_) {
        case Kind::Root:
            setList(HVAlbums::albumsMaster());
            break;
        case Kind::Sorted:
            setList(HVSortedAlbums::sortedAlbumsMaster());
            break;
        case Kind::Criterion: {
            int capacity = offsetItem() ? kBVAlbumsCriterionCapacity : kBVAlbumsListCapacity;
            // Held in a local so that the master stays alive during the call below, which gets
            // only a raw pointer.
            auto master = HVAlbums::albumsMaster();
            setList(HVBaseList::initWithMaster<HVAlbums>(master.get(), query_, listSort_, this, listAction(), capacity));
            break;
        }
    }
}

void BVAlbums::viewWillAppear(bool animated) {
    takeList();
    BVCellScreen::viewWillAppear(animated);
}

// typeid gives the type of the actual object, so a derived class gets false here unless it
// overrides the method, as BVAlbumsPad does with its own type.
bool BVAlbums::releasesMasterOnServerChange() const { return typeid(*this) == typeid(BVAlbums); }

void BVAlbums::notifyServerChange(const Notification& notification) {
    BVCellScreen::notifyServerChange(notification);
    if (!releasesMasterOnServerChange()) return;
    HVAlbums::releaseMaster();
    HVServer* server = HVServer::currentServer();
    // The new master waits for the timer, which is armed only when there is a current server whose
    // hasMyMusic() is true.
    if (server && server->hasMyMusic()) masterTimer_.schedule(kMasterDelay);
}

// ---- rows

Value BVAlbums::albumAt(const IndexPath& path) const {
    if (offsetItem() && path[0] == 0) return Value();
    return list() ? list()->entryForIndexPath(path, offsetItem()) : Value();
}

std::shared_ptr<MenuCellScreen> BVAlbums::cellScreen() {
    return std::dynamic_pointer_cast<MenuCellScreen>(shared_from_this());
}

std::shared_ptr<TableViewCell> BVAlbums::tableviewCellWithReuseIdentifier(const std::string& identifier) {
    return MenuCellRegistry::produceCell(identifier);
}

void BVAlbums::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (offsetItem() && path[0] == 0) return configureSpecialCell(cell, path);
    configureListCell(cell, path);
}

void BVAlbums::configureListCell(TableViewCell& cell, const IndexPath& path) {
    if (!list()) return;
    int row = list()->rowForIndexPath(path, offsetItem());
    if (auto* album = dynamic_cast<AVCellList*>(&cell)) album->drawAlbum(list()->entryForRow(row), sharedList(), cellScreen());
    readAhead(listReadAhead(), *list(), row);
}

void BVAlbums::readAhead(AlbumReadAhead& readAhead, HVBaseList& list, int row) {
    // rowsAfterDrawing moves the shared frontier, so call this once for a drawn row: a second call
    // for the same row counts as scrolling up.
    for (int ahead : readAhead.rowsAfterDrawing(row, list.count())) {
        Value album = list.entryForRow(ahead);
        Value id = album.isDictionary() ? album.objectForKey("id") : Value();
        if (id && !id.isNull()) HVAlbums::getArtworkWithID(id);
    }
}

double BVAlbums::heightForRowAtIndexPath(TableView&, const IndexPath& path) {
    if (offsetItem() && path[0] == 0) return bvSpecialRowHeight();
    double height = MenuCellRegistry::cellHeightForItem(cellIdentifier(), albumAt(path), nullptr, *this);
    // When the registry gives no height above zero, the row falls back to the special row's
    // height, 51 here.
    return height > 0 ? height : bvSpecialRowHeight();
}

std::string BVAlbums::getElementForIndexPath(const IndexPath& path) {
    Value album = albumAt(path);
    std::string id = idText(album.isDictionary() ? album.objectForKey("id") : Value());
    return id.empty() ? "" : "album_id:" + id;
}

std::string BVAlbums::getAlbumElementForIndexPath(const IndexPath& path) { return getElementForIndexPath(path); }

Value BVAlbums::itemName4IndexPath(const IndexPath& path) {
    Value album = albumAt(path);
    if (!album.isDictionary()) return Value();
    return Value(AVCellList::rowText(album, "album") + " " + StringTable::text("BY", "by") + " " +
                 AVCellList::rowText(album, "artist"));
}

// ---- artwork

// The first visible row waiting for that album takes it; ids are
// compared as text, since replies mix 2 and "2".
void BVAlbums::announceImageLoaded(const std::shared_ptr<Image>& image, int, const Value& albumId) {
    std::string id = idText(albumId);
    // An empty id would match a cell whose artwork string is empty too, so it stops here.
    if (id.empty() || !hasTableView()) return;
    for (TableViewCell* cell : tableView().visibleCells()) {
        auto* album = dynamic_cast<AVCellList*>(cell);
        if (album && album->currentArtworkString() == id) return album->setImage(image);
    }
}

// ---- drill-down

Value BVAlbums::albumCriterion(const Value& album) const {
    Value id = album.isDictionary() ? album.objectForKey("id") : Value();
    if (!id || id.isNull()) return Value();
    // Album 12 on a screen with the criterion {"genre_id": 3} gives {"album_id": 12, "genre_id":
    // 3}, so the tracks stay within what the screen was narrowed to.
    Value criterion = Value::dictionary({{"album_id", id}});
    if (this->criterion().isDictionary()) {
        for (const Value& key : this->criterion().allKeys()) criterion.setObject(this->criterion().objectForKey(key), key);
    }
    return criterion;
}

void BVAlbums::openTracks(const std::string& title, const Value& criterion, int sortOrder) {
    auto tracks = ViewControllerRegistry::makeWithCriterion(kBVAlbumsTrackScreen, title, criterion, sortOrder);
    if (!tracks) return;
    if (NavigationController* navigation = navigationController()) navigation->pushViewController(tracks, true);
}

void BVAlbums::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    // The special row has no album; it opens the tracks of the whole criterion, with an empty
    // title and its own sort order.
    if (offsetItem() && path[0] == 0) return openTracks("", criterion(), kCriterionTracksSort);
    Value album = albumAt(path);
    Value tracks = albumCriterion(album);
    if (!tracks) return;
    openTracks(AVCellList::rowText(album, "album"), tracks, kAlbumTracksSort);
}

// Opens the album in row 0 without checking that it is the only one. It does not go through
// openTracks, which returns nothing, because the result has to say whether a screen was pushed.
bool BVAlbums::pushout() {
    if (AppState::get("inhibitPushout").intValue() != 0 || !list()) return false;
    Value album = list()->entryForRow(0);
    Value tracks = albumCriterion(album);
    if (!tracks) return false;
    auto screen = ViewControllerRegistry::makeWithCriterion(kBVAlbumsTrackScreen, AVCellList::rowText(album, "album"),
                                                            tracks, kAlbumTracksSort);
    NavigationController* navigation = navigationController();
    // Checked before the push, so a false result leaves the navigation stack and the popout flag
    // as they were.
    if (!screen || !navigation) return false;
    navigation->pushViewController(screen, true);
    setPopout(true);
    return true;
}

}  // namespace hv
