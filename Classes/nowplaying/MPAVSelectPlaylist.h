#pragma once

#include <string>
#include <vector>

#include "MPAVSelectBase.h"

namespace hv {

class HVSyncedPlaylist;

// The synchronise picker: the groups of the checked players, each once, of
// which the user picks the one they all join. Players of the current server
// are added to it, players of other servers are pulled over and join it when
// they show up, receivers waiting for set-up are pointed at the current
// server by UDAP and join it likewise. Main thread only.
class MPAVSelectPlaylist : public MPAVSelectBase {
public:
    MPAVSelectPlaylist(Value selections, NPUIMultiPlayer& multiplayer);


    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

    HVPlayer* listPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    HVPlayer* serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    // It lists no server rows.
    double serverHeight() const override { return 0; }
    double serverHeaderHeight() const override { return 0; }

    // The groups listed: those of the checked players, each once, in the
    // order of the marks; a player gone meanwhile is left out.
    std::vector<HVSyncedPlaylist*> playlists() const;

private:
    IndexPath rowPath(int row) const;
    // Every checked player not yet in the group is brought into it.
    void joinGroup(HVSyncedPlaylist* group);

    // A checked player of each group listed at the start: the group is
    // found through it, as the model may make a group anew meanwhile.
    std::vector<std::string> groupMemberIDs_;
};

}  // namespace hv
