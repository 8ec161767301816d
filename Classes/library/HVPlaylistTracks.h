#pragma once

#include "Classes/library/HVTrackList.h"

namespace hv {

// The tracks of a saved playlist (the criterion names it), in playlist order
// with the base class's sections. A reload that finds the same total keeps
// the rows. Main thread only.
class HVPlaylistTracks : public HVTrackList {
public:
    Value cmdLoadDict() const override;
    std::string loopIdentifier() const override { return "playlisttracks_loop"; }
    // Rows that are no track with an id are dropped before they count.
    void popList(const Value& reply) override;
    void indexMake() override { HVBaseList::indexMake(); }

protected:
    friend class HVBaseList;
    HVPlaylistTracks() = default;
};

}  // namespace hv
