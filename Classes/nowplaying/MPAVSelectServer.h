#pragma once

#include "MPAVSelectBase.h"

namespace hv {

class HVServer;

// The move picker: every known server with its players, the current one
// included, of which the user picks the one the checked players go to.
// Players of other servers are handed over, receivers waiting for set-up
// are pointed at it by UDAP, players already there stay. The current
// server does not change. Main thread only.
class MPAVSelectServer : public MPAVSelectBase {
public:
    MPAVSelectServer(Value selections, NPUIMultiPlayer& multiplayer);


    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

    HVPlayer* serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    HVServer* server4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    double serverHeight() const override { return 52; }
    double serverHeaderHeight() const override { return 48; }

protected:
    // Its own kind besides the shared ones: "ServerCellDouble", the server's
    // name over its base address.
    std::shared_ptr<TableViewCell> createCell(const std::string& identifier,
                                              const std::optional<IndexPath>& rowPath) override;
    void configureCellOfKind(TableViewCell& cell, const std::optional<IndexPath>& rowPath) override;

private:
    std::shared_ptr<TableViewCell> createServerCellDouble(const std::string& identifier);
    void configureServerCellDouble(TableViewCell& cell, const std::optional<IndexPath>& rowPath);
    std::optional<IndexPath> rowPath(int row) const;
    void moveCheckedPlayersTo(HVServer* server);
};

}  // namespace hv
