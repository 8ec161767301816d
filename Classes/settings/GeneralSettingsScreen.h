#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/appstate/SettingsRow.h"
#include "Classes/tablescreen/BVFundament.h"

namespace hv {

class Control;
class TableViewCell;

// The general settings screen, made by the class name "BVSettings" (its
// class side, BVSettings, keeps the table and the announcements): a switch
// per setting, the Flush Cache button, and the servers added by hand. The
// table stays in editing: the controls are the switches, the accessory
// buttons and the insert and delete controls. Main thread only.
class GeneralSettingsScreen : public BVFundament {
public:
    GeneralSettingsScreen(const std::string& title, const Value& command);

    void loadView() override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

    int numberOfSectionsInTableView(TableView&) override { return 3; }
    std::string titleForHeaderInSection(TableView&, int section) override;
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath& path) override;
    bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath& path) override { return path[0] == 2; }
    void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) override;
    void commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) override;

    bool textFieldShouldReturn(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;

    // Applies the device's own settings (the idle timer, proximity
    // sensing), then announces the setting with the screen as object.
    void executeSettingsKey(const std::string& key, int value);

    // The servers added by hand, as typed; empty when none are stored.
    static std::vector<std::string> additionalServers();

private:
    std::shared_ptr<TableViewCell> makeCell(const std::string& identifier);
    void configureCell(TableViewCell& cell, const IndexPath& path);
    void configureServerCell(TableViewCell& cell, int row);
    void reconfigureVisibleCells();
    void doSwitch(Control& control);
    void accessoryButtonTapped(Control& control);
    void askFlush(Control& control);
    void addServer(const IndexPath& path);
    // Appends the address to the stored list; false when it is there already.
    static bool keepAdditionalServer(const std::string& text);
    void showAddedServer(const std::string& text);
    void deleteServer(const IndexPath& path);
    void openDetails(const std::string& className);
    // The password's answers to a guarded switch or detail screen.
    void doSwitchKey();
    void cancelSwitchKey();
    void doOpenTarget();
    void cancelOpenTarget();

    std::vector<SettingsRow> general_;
    // The addresses being looked up, each asked for once.
    std::set<std::string> probing_;
};

}  // namespace hv
