#pragma once

#include "Classes/library/CatalogueList.h"

namespace hv {

// The genres of the current server's library; its master is shared and
// stored as "HVCacheGenres". Main thread only.
class HVGenres : public CatalogueList<HVGenres> {
public:
    static const CatalogueSpec& spec();
    static std::shared_ptr<HVBaseList> genresMaster() { return master(); }

private:
    friend class HVBaseList;
    HVGenres() = default;
};

}  // namespace hv
