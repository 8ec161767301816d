#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/pickers/HVPickerDelegate.h"
#include "Classes/tablescreen/BVFundament.h"

namespace hv {

class Control;
class TableViewCell;

// Party mode's screen, made by the class name "BVSPartyMode" (its class
// side, BVSPartyMode, keeps the restrictions and the table): the three
// switches, the password, and the menus hidden in party mode. Its leaving
// steps (the password stored, the menus rebuilt) run once, when it leaves
// its navigation stack. Main thread only.
class PartyModeScreen : public BVFundament, public HVPickerDelegate {
public:
    PartyModeScreen(const std::string& title, const Value& command);

    // The "Party Mode" switch of the general settings: switches party mode,
    // returns the screen's stack to its root and announces the switch again.
    static void executeSettingWithValue(int value, ViewController& screen);
    // Every menu item that may be hidden: id -> its entry ("text",
    // "homeMenuText", "id", "node" as present).
    static Value allMenuItems();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration) override;

    int numberOfSectionsInTableView(TableView&) override { return 3; }
    std::string titleForHeaderInSection(TableView&, int section) override;
    int numberOfRowsInSection(TableView&, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath& path) override;
    bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath& path) override { return path[0] == 2; }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override;
    void commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) override;

    bool textFieldShouldReturn(TextField& field) override;
    void textFieldDidEndEditing(TextField& field) override;
    bool HVPickerShouldReturn(HVPicker& picker) override;

    // The password as edited here (stored when the screen leaves).
    const std::string& password() const { return password_; }
    const std::vector<std::string>& ignoredItems() const { return ignoredItems_; }

private:
    std::shared_ptr<TableViewCell> makeCell(const std::string& identifier);
    void configureCell(TableViewCell& cell, const IndexPath& path);
    void configureBlockedCell(TableViewCell& cell, int row);
    void doSwitch(Control& control);
    void accessoryButtonTapped(Control& control);
    void takePassword(TextField& field);
    void addMenu();
    void removeMenu(const IndexPath& path);
    void leave();

    std::string password_;
    bool enforceReload_ = false;
    bool left_ = false;
    std::vector<std::string> ignoredItems_;
    Value candidates_;
    std::weak_ptr<ViewController> navigation_;
};

}  // namespace hv
