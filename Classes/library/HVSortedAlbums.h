#pragma once

#include "Classes/library/HVAlbums.h"

namespace hv {

// The albums in artist order (artist, year, album), with short rows of their
// own: its master is shared and stored as "HVCacheSortedAlbums", and its rows
// are shown as the album master's full rows of the same id. Its screens hear
// both this list (new rows) and the album list (covers). Main thread only.
class HVSortedAlbums : public CatalogueList<HVSortedAlbums, HVAlbums> {
public:
    static const CatalogueSpec& spec();
    static std::shared_ptr<HVBaseList> sortedAlbumsMaster() { return master(); }

    // The album master's row of the same id; nil outside the rows or when
    // the album master does not have it.
    Value entryForRow(int row) const override;
    Value entryForIndexPath(const IndexPath& path, bool offset = false) const override;
    // The target leaves both listener lists.
    void unregisterNotifiersForTarget(const void* target) override;

private:
    friend class HVBaseList;
    HVSortedAlbums() = default;
};

}  // namespace hv
