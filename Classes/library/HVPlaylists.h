#pragma once

#include "Classes/library/CatalogueList.h"

namespace hv {

// The saved playlists of the current server; its master is shared and
// stored as "HVCachePlaylists", and shown from the stored copy only when the
// application state "cachePlaylists" is on. Main thread only.
class HVPlaylists : public CatalogueList<HVPlaylists> {
public:
    static const CatalogueSpec& spec();
    static std::shared_ptr<HVBaseList> playlistsMaster() { return master(); }
    static bool usesStoredRows();

private:
    friend class HVBaseList;
    HVPlaylists() = default;
};

}  // namespace hv
