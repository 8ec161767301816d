/*
 * Shows the artists of a library and opens the albums of the one tapped. At the root the rows come
 * from the shared master list; with the three-argument constructor the screen makes its own list.
 * A tap goes through albumsScreenFor, which turns the row into a filter, a title and a sort order,
 * and the screen it returns is pushed. pushout takes the same route for the first artist without
 * waiting for a tap.
 */
#include "BVArtists.h"

#include "BVAlbumsPad.h"
#include "Classes/library/HVArtists.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVImageControl.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableViewCell.h"

namespace hv {

namespace {

constexpr int kCapacityBelowCriterion = 10;
constexpr int kSortAlbum = 1;
constexpr int kSortArtistYearAlbum = 4;
constexpr int kSortYearAlbum = 0x100000;
constexpr int kSortServerIndexed = 0x10000;

bool artistsSortByAlbum() { return AppState::get("albumsortAlbum").boolValue(); }

// The base class keeps a reference to the spec and its preload timer calls through it, so the
// object must be a static that outlives the screens.
const CatalogueScreenSpec& artistsSpec() {
    static const CatalogueScreenSpec spec{"ARTISTS",   "Artists",
                                          11.0,        "ArtistCell",
                                          "artist",    "artist_id",
                                          &HVArtists::artistsMaster, &HVArtists::releaseMaster,
                                          &HVArtists::catalogue};
    return spec;
}

}  // namespace

BVArtists::BVArtists(const std::string& title, const Value&) : BVCatalogueScreen(artistsSpec(), title) {
    setOffsetItem(true);
}

BVArtists::BVArtists(const std::string& title, const Value& criterion, int sortOrder)
    : BVCatalogueScreen(artistsSpec(), title, criterion) {
    // With a nil criterion there is no "All Albums" row, and the list below gets a capacity of 100
    // instead of 10.
    setOffsetItem(bool(criterion));
    setSortOrder(sortOrder);
    setList(HVBaseList::initWithMaster<HVArtists>(HVArtists::masterList(), criterion, sortOrder, this, listAction(),
                                                  criterion ? kCapacityBelowCriterion : 100));
}

void BVArtists::configureSpecialCell(TableViewCell& cell, const IndexPath&) {
    std::string text = StringTable::text("ALL_ALBUMS", "All Albums");
    cell.setAccessibilityLabel(text);
    if (auto* label = dynamic_cast<Label*>(cell.viewWithTag(kLabelTag))) {
        label->setText(text);
        // Centres the 30-point label above the row's last point: a row 51 high gives y = (51 - 1 -
        // 30) / 2 = 10.
        label->setFrame({10, (bvRowHeight() - 1 - 30) / 2, 275, 30});
    }
    if (auto* image = dynamic_cast<HVImageControl*>(cell.viewWithTag(kImageTag))) {
        image->setImage(nullptr);
        image->setHidden(true);
    }
}

// False without a "genre_id" in the criterion. The "All Albums" row then keeps the genre whatever
// the server says; a single artist loses it only when the current server reports noGenreFilter.
bool BVArtists::appliesGenre(bool allAlbums) const {
    if (!criterion().objectForKey("genre_id")) return false;
    HVServer* server = HVServer::currentServer();
    return allAlbums || !server || !server->noGenreFilter();
}

std::shared_ptr<ViewController> BVArtists::albumsScreenFor(const IndexPath& path) {
    bool allAlbums = isAllAlbumsRow(path);
    Value filter;
    std::string title;
    int sort = kSortAlbum;
    if (allAlbums) {
        title = StringTable::text("ALL_ALBUMS", "All Albums");
        if (!artistsSortByAlbum()) sort = kSortArtistYearAlbum;
        if (appliesGenre(true)) filter = criterion();
    } else {
        Value row = rowAt(path);
        Value identifier = row.objectForKey("id");
        if (!identifier || identifier.isNull()) return nullptr;
        filter = Value::dictionary({{"artist_id", identifier}});
        title = nameOf(row);
        if (!artistsSortByAlbum()) sort = kSortYearAlbum;
        // The filter is a new dictionary, so the merge leaves the screen's criterion as it was.
        // Artist 42 under genre 7 gives {"artist_id": 42, "genre_id": 7}.
        if (appliesGenre(false)) filter.addEntriesFromDictionary(criterion());
    }
    if (filter) return BVAlbums::initWithTitle<BVAlbumsPad>(title, filter, sort);
    // Only the "All Albums" row without a genre gets this far, since an artist row has a filter by
    // now.
    if (list() && list()->sort() == kSortServerIndexed) return BVAlbums::initSortedWithTitle<BVAlbumsPad>(title, sort);
    return BVAlbums::initWithTitle<BVAlbumsPad>(title, Value(), sort);
}

void BVArtists::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    std::shared_ptr<ViewController> albums = albumsScreenFor(path);
    if (albums && navigationController()) navigationController()->pushViewController(albums, true);
}

bool BVArtists::pushout() {
    if (AppState::get("inhibitPushout").intValue() != 0 || !list()) return false;
    // Section 0 is asked for without the offset that rowAt passes, because the first artist is
    // wanted and not the "All Albums" row.
    Value row = list()->entryForIndexPath(IndexPath{0, 0});
    Value identifier = row.objectForKey("id");
    if (!identifier || identifier.isNull() || !navigationController()) return false;
    Value filter = Value::dictionary({{"artist_id", identifier}});
    if (appliesGenre(false)) filter.addEntriesFromDictionary(criterion());
    navigationController()->pushViewController(BVAlbums::initWithTitle<BVAlbumsPad>(nameOf(row), filter, kSortAlbum),
                                               true);
    setPopout(true);
    return true;
}

}  // namespace hv
