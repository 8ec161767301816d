#pragma once

#include <string>

#include "Classes/library/CatalogueList.h"

namespace hv {

// The artists of the current server's library; its master is shared and
// stored as "HVCacheArtists". A hash of the first page's artist ids tells a
// changed library even when the artist count stays: the artists then reload
// whole, and every other catalogue is marked invalid. Main thread only.
class HVArtists : public CatalogueList<HVArtists> {
public:
    static const CatalogueSpec& spec();
    static std::shared_ptr<HVBaseList> artistsMaster() { return master(); }
    // Saves the artist-id hash, then the list.
    static bool storeList();
    // The artist-id hash last seen (40 lower-case hex digits), "" for none.
    static const std::string& artistHash();

    void popList(const Value& reply) override;

private:
    friend class HVBaseList;
    HVArtists() = default;
};

}  // namespace hv
