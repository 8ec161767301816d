#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MPAVSelectBase.h"

namespace hv {

class BarButtonItem;
class HVServer;

// The players picker: before the music source changes to another server,
// the user checks which players come along. Done hands them to that
// server, makes it current, synchronises again there the members whose
// master came along, and makes the tapped player current. The servers
// listed are those with players when it opened; the target server is held
// weakly (when it is gone, Done only leaves), the tapped player by its id.
// Main thread only.
class MPAVSelectPlayers : public MPAVSelectBase {
public:
    // No player: opened from the server's own row.
    MPAVSelectPlayers(Value selections, NPUIMultiPlayer& multiplayer, HVServer& targetServer, HVPlayer* targetPlayer);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The Done button: performs the change, then leaves.
    void dismissDone();

    HVServer* targetServer() const { return targetServer_.lock().get(); }
    HVPlayer* targetPlayer() const;
    const std::vector<std::shared_ptr<HVServer>>& servers() const { return servers_; }

    int numberOfRowsInSection(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool hasRowHeights(TableView&) override { return true; }
    double heightForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool canEditRowAtIndexPath(TableView& table, const IndexPath& path) override;
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) override {
        return TableViewCellEditingStyle::None;
    }
    bool shouldIndentWhileEditingRowAtIndexPath(TableView& table, const IndexPath& path) override;
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

    HVPlayer* serverPlayer4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    HVServer* server4IndexPath(const std::optional<IndexPath>& rowPath) const override;
    double serverHeight() const override { return kRowHeight; }
    double serverHeaderHeight() const override { return kRowHeight; }

    bool isChecked(const std::string& playerID) const override;
    bool setCheckedState(bool checked, const std::string& playerID) override;
    void checkToolbarItems() override;

private:
    static constexpr double kRowHeight = 37;

    std::optional<IndexPath> rowPath(int row) const;
    HVPlayer* playerAtRow(int row) const;
    void makeToolbarItems();
    // The checked players that are elsewhere go to the target server; the
    // members whose master comes too are queued to join it there.
    void moveCheckedPlayersTo(HVServer& target);

    std::vector<std::shared_ptr<HVServer>> servers_;
    std::weak_ptr<HVServer> targetServer_;
    std::string targetPlayerID_;
    std::shared_ptr<BarButtonItem> barSelect_;
    std::shared_ptr<BarButtonItem> barUnselect_;
};

}  // namespace hv
