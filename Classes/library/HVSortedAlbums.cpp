/*
 * Keeps short album rows in sorted order but hands out full ones: a position is looked up in this
 * list, and the id found there in the album master. Without a short row or a master the answer is
 * nil.
 */
#include "Classes/library/HVSortedAlbums.h"

namespace hv {

const CatalogueSpec& HVSortedAlbums::spec() {
    static const auto* spec = new CatalogueSpec{{"albums"},           {{"sort", ""}, {"tags", "s"}}, "albums_loop", 100, 1000,
                                                SortArtistYearAlbum, 750, "HVCacheSortedAlbums", 32};
    return *spec;
}

namespace {

Value fullAlbumRow(const Value& shortRow) {
    HVBaseList* albums = HVAlbums::masterList();
    if (!shortRow || !albums) return Value();
    return albums->entryForID(shortRow.objectForKey("id"));
}

}  // namespace

Value HVSortedAlbums::entryForRow(int row) const { return fullAlbumRow(HVBaseList::entryForRow(row)); }

Value HVSortedAlbums::entryForIndexPath(const IndexPath& path, bool offset) const {
    return fullAlbumRow(HVBaseList::entryForIndexPath(path, offset));
}

// The void pointer is cast straight back to ListListener, so the target must have been passed as a
// ListListener pointer.
void HVSortedAlbums::unregisterNotifiersForTarget(const void* target) {
    HVBaseList::unregisterNotifiersForTarget(target);
    HVAlbums::catalogue().listeners().unregisterNotifier(static_cast<ListListener*>(const_cast<void*>(target)));
}

}  // namespace hv
