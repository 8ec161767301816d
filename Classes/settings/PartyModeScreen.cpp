/*
 * A table screen in three sections: party mode's switches, its password, and the menus hidden
 * while it is on. Switches and hidden menus are stored as soon as they change, while the password
 * stays in password_ until the screen is left. ignoredItems_ holds the ids of the rows shown in
 * the third section and must change together with the stored dictionary and the table. leave()
 * runs once, when the screen has gone from its parent; it stores a changed password or announces
 * changed menus, then saves the app data.
 */
#include "PartyModeScreen.h"

#include <algorithm>

#include "Classes/library/HVMenu.h"
#include "Classes/pickers/HVOptionsPicker.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "Classes/appstate/BVSettings.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "PartyModeGate.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"
#include "SettingsRowViews.h"

namespace hv {

namespace {

constexpr const char* kPartySwitchCell = "CPMCellGen";
constexpr const char* kPartyPasswordCell = "CPMPassword";
constexpr const char* kPartyMenuCell = "CPMCellMenu";

// Menus under these nodes are never offered for hiding: the player's and
// the server's settings, searches, services and the random mix's parts.
const std::vector<std::string>& unblockableNodes() {
    static const std::vector<std::string> nodes = {"music_services", "radios", "", "settingsPlayer", "settingsAudio",
                                                   "myMusicSearch", "squeezeboxDisplaySettings", "randomplay"};
    return nodes;
}

// A blocked-item entry: the menu item's four texts, those it has.
Value blockedEntry(const Value& item) {
    // Only string values are copied, so an entry may lack any of the four keys, even both texts;
    // addMenu leaves out those without a text.
    Value entry = Value::dictionary();
    for (const char* key : {"text", "homeMenuText", "id", "node"}) {
        if (item[key].isString()) entry.setObject(item[key], key);
    }
    return entry;
}

// The home menu text wins over the plain text when an item has both.
std::string shownText(const Value& entry) {
    return entry["homeMenuText"].isString() ? entry["homeMenuText"].stringValue() : entry["text"].stringValue();
}

}  // namespace

PartyModeScreen::PartyModeScreen(const std::string& title, const Value&)
    : password_(PartyModeGate::storedPassword()) {
    createRightBarButton();
    navigationItem().setTitle(title.empty() ? StringTable::text("PARTY_MODE", "Party Mode") : title);
    Value stored = BVSPartyMode::_ignoreItems();
    Value known = allMenuItems();
    // Hidden menus the current server does not offer stay stored, unshown.
    if (stored) {
        for (const auto& [id, entry] : stored.entries()) {
            if (known.objectForKey(id).isDictionary()) ignoredItems_.emplace_back(id.str());
        }
    }
}

// Any value but 0 turns party mode on. The screen passed in is the one whose navigation stack is
// popped to its root.
void PartyModeScreen::executeSettingWithValue(int value, ViewController& screen) {
    PartyModeGate::shared().enablePartyMode(value != 0);
    if (NavigationController* navigation = screen.navigationController()) navigation->popToRootViewControllerAnimated(true);
    BVSettings::executeSettingsKey("partyModeEnabled", value);
}

// Builds a fresh dictionary of id to entry on each call, empty while there are no menus. An item
// needs a string node that is not on the excluded list, and the two settings menus are skipped by
// id, so they cannot be hidden.
Value PartyModeScreen::allMenuItems() {
    Value items = Value::dictionary();
    const Value& menus = HVMenu::allMenus();
    if (!menus.isDictionary()) return items;
    const auto& nodes = unblockableNodes();
    for (const auto& [id, item] : menus.entries()) {
        if (id.str() == "settings" || id.str() == "HovraSettings" || !item.isDictionary()) continue;
        if (!item["node"].isString()) continue;
        if (std::find(nodes.begin(), nodes.end(), item["node"].stringValue()) != nodes.end()) continue;
        items.setObject(blockedEntry(item), id);
    }
    return items;
}

void PartyModeScreen::viewDidLoad() {
    BVFundament::viewDidLoad();
    // Without this the table would ignore taps while in editing mode, and the last row could be
    // used only through its insert control.
    tableView().setAllowsSelectionDuringEditing(true);
}

void PartyModeScreen::viewWillAppear(bool animated) {
    // Kept here because a popped screen no longer has a navigation controller by the time leave()
    // wants to pop the rest. The weak pointer does not keep the controller alive.
    if (NavigationController* navigation = navigationController()) navigation_ = navigation->weak_from_this();
    BVFundament::viewWillAppear(animated);
}

// Popped (or replaced) screens are taken off their stack before they disappear.
void PartyModeScreen::viewDidDisappear(bool animated) {
    BVFundament::viewDidDisappear(animated);
    // A screen merely covered, as by a help page pushed on top, still has its parent and is not
    // being left.
    if (!parentViewController()) leave();
}

void PartyModeScreen::leave() {
    // left_ is set on the first call, so a later disappearance stores and announces nothing more.
    if (std::exchange(left_, true)) return;
    if (password_ != PartyModeGate::storedPassword()) {
        // An emptied field removes the key instead of storing an empty text, so later queries run
        // their action without asking.
        if (password_.empty()) {
            AppState::remove(Value("PartyModePassword"));
        } else {
            AppState::add(Value(password_), Value("PartyModePassword"));
        }
        // A changed password turns party mode off, whatever its state was. The announcement this
        // makes also covers changed menus, which is why enforceReload_ is looked at only in the
        // other branch.
        PartyModeGate::shared().enablePartyMode(false);
    } else if (enforceReload_) {
        PartyModeGate::shared().announceServerChangeLater();
        auto navigation = std::dynamic_pointer_cast<NavigationController>(navigation_.lock());
        if (navigation) navigation->popToRootViewControllerAnimated(true);
    }
    AppDelegate::appDelegate()->storeAppData();
}

std::string PartyModeScreen::titleForHeaderInSection(TableView&, int section) {
    const char* text = section == 0 ? "General Settings"
                       : section == 1
                           ? "Password\nIf you enter a password here you will need to provide this password to enable "
                             "or disable party mode"
                           : "Here you can specify menu items that will not be shown when party mode is enabled";
    // The English text is both the key and the default.
    return StringTable::text(text, text);
}

int PartyModeScreen::numberOfRowsInSection(TableView&, int section) {
    if (section == 0) return int(BVSPartyMode::settings().size());
    if (section == 1) return 1;
    // One row more than there are hidden menus, for adding another: with 3 hidden there are 4
    // rows, and row 3 is the adding one. The other table methods find that row by comparing with
    // ignoredItems_.size().
    return int(ignoredItems_.size()) + 1;
}

std::shared_ptr<TableViewCell> PartyModeScreen::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    const char* identifier = path[0] == 0 ? kPartySwitchCell : path[0] == 1 ? kPartyPasswordCell : kPartyMenuCell;
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = makeCell(identifier);
    configureCell(*cell, path);
    return cell;
}

// Builds what all cells of one kind share and wires the controls to this screen once. Texts and
// states belong in configureCell, since a reused cell comes back with those of its former row.
std::shared_ptr<TableViewCell> PartyModeScreen::makeCell(const std::string& identifier) {
    double h = tableView().rowHeight();
    auto cell = SettingsRowViews::newCell(TableViewCellStyle::Default, identifier, h);
    cell->setEditingAccessoryType(TableViewCellAccessoryType::None);
    if (identifier == kPartySwitchCell) {
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setEditingAccessoryView(SettingsRowViews::infoButton(this, &PartyModeScreen::accessoryButtonTapped));
        SettingsRowViews::addSwitchAndLabel(*cell, h, this, &PartyModeScreen::doSwitch, 12, true);
    } else if (identifier == kPartyPasswordCell) {
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        SettingsRowViews::addField(*cell, h, 280, *this).setSecureTextEntry(true);
    }
    return cell;
}

void PartyModeScreen::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (path[0] == 0) {
        const SettingsRow& row = BVSPartyMode::settings()[size_t(path[1])];
        SettingsRowViews::configureSwitchRow(cell, row, tableView().rowHeight(), true);
        cell.editingAccessoryView()->setAccessibilityLabel(SettingsRowViews::infoLabel(row.text));
        return;
    }
    if (path[0] == 1) {
        auto* field = static_cast<TextField*>(cell.viewWithTag(SettingsRowViews::kFieldTag));
        field->setAutoresizingMask(FlexibleWidth);
        // The frame follows the present width, less 40: a content view 320 wide gives the 280 that
        // makeCell starts with. Hence cells are configured again on rotation.
        field->setFrame(SettingsRowViews::fieldFrame(tableView().rowHeight(), cell.contentView().bounds().size.width - 40));
        field->setHidden(false);
        field->setPlaceholder(StringTable::text("SETUP_PASSWORD", "Password"));
        // password_ is the text last taken from the field, not the stored password, so an unsaved
        // change survives the cell being reused.
        field->setText(password_);
        return;
    }
    configureBlockedCell(cell, path[1]);
}

void PartyModeScreen::configureBlockedCell(TableViewCell& cell, int row) {
    if (row >= int(ignoredItems_.size())) {
        // Set in both branches, as the adding row and the hidden menus share one kind of cell and
        // a reused one may have been either.
        cell.setSelectionStyle(TableViewCellSelectionStyle::Blue);
        cell.textLabel().setText(StringTable::text("Add Menu", "Add Menu"));
        return;
    }
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    const std::string& id = ignoredItems_[size_t(row)];
    Value stored = BVSPartyMode::_ignoreItems();
    Value entry = allMenuItems()[id];
    if (entry.isDictionary() && stored) {
        // The menu as the server offers it now replaces what was stored.
        stored.setObject(entry, id);
        BVSPartyMode::_writeIgnoreItems(stored);
    } else if (stored) {
        // A menu the server no longer offers keeps the text it was stored with.
        entry = stored[id];
    }
    cell.textLabel().setText(shownText(entry));
}

// Only visible cells need this; the others are configured when they scroll into view.
void PartyModeScreen::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    for (TableViewCell* cell : tableView().visibleCells()) {
        if (std::optional<IndexPath> path = tableView().indexPathForCell(*cell)) configureCell(*cell, *path);
    }
}

TableViewCellEditingStyle PartyModeScreen::editingStyleForRowAtIndexPath(TableView&, const IndexPath& path) {
    if (path[0] != 2) return TableViewCellEditingStyle::None;
    return path[1] < int(ignoredItems_.size()) ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::Insert;
}

// Only the adding row can be selected, so didSelectRowAtIndexPath may call addMenu without looking
// at the path.
std::optional<IndexPath> PartyModeScreen::willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    if (path[0] == 2 && path[1] == int(ignoredItems_.size())) return path;
    return std::nullopt;
}

void PartyModeScreen::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    addMenu();
}

void PartyModeScreen::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) {
    if (path[0] != 2) return;
    if (style == TableViewCellEditingStyle::Insert) addMenu();
    if (style == TableViewCellEditingStyle::Delete) removeMenu(path);
}

// ---- the switches and their help ----

void PartyModeScreen::doSwitch(Control& control) {
    // The row is looked up from the control at the time of the tap, because cells are reused and
    // the control carries no row of its own. A cell the table does not currently place gives no
    // path, and the tap is dropped.
    TableViewCell* cell = cellForSubview(&control);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path || (*path)[0] != 0) return;
    const SettingsRow& row = BVSPartyMode::settings()[size_t((*path)[1])];
    bool on = static_cast<Switch&>(control).isOn();
    // Stored as the text "1" or "0", then applied at once; unlike the password, a switch does not
    // wait for leave().
    AppState::add(Value(on ? "1" : "0"), Value(row.key), true);
    BVSettings::executeSettingsKey(row.key, on);
    SettingsRowViews::setSpokenState(*cell, on);
}

void PartyModeScreen::accessoryButtonTapped(Control& control) {
    TableViewCell* cell = cellForSubview(&control);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path || (*path)[0] != 0) return;
    SettingsRowViews::pushHelpPage(*this, BVSPartyMode::settings()[size_t((*path)[1])], false);
}

// ---- the password ----

void PartyModeScreen::takePassword(TextField& field) {
    // Read before the field gives up the keyboard, since that can end editing and come back here
    // through textFieldDidEndEditing. Both passes then take the same text.
    std::string text = field.text();
    field.resignFirstResponder();
    password_ = text;
}

bool PartyModeScreen::textFieldShouldReturn(TextField& field) {
    takePassword(field);
    return true;
}

void PartyModeScreen::textFieldDidEndEditing(TextField& field) {
    BVFundament::textFieldDidEndEditing(field);
    takePassword(field);
}

// ---- the hidden menus ----

void PartyModeScreen::addMenu() {
    // Kept as a member because HVPickerShouldReturn needs the full entry of the chosen id, while
    // the picker is given only the texts.
    candidates_ = allMenuItems();
    // Menus already hidden are not offered twice. If 5 can be hidden and 2 of them are, the picker
    // lists 3; if none is left it does not open.
    for (const std::string& id : ignoredItems_) candidates_.removeObjectForKey(id);
    Value options = Value::dictionary();
    for (const auto& [id, entry] : candidates_.entries()) {
        if (entry["homeMenuText"].isString() || entry["text"].isString()) options.setObject(shownText(entry), id);
    }
    if (options.count() == 0) return;
    auto picker = HVOptionsPicker::initWithDictionary(options).lock();
    if (!picker) return;
    // The pointer shares ownership of this screen but points at its HVPickerDelegate part, so no
    // second owner is created for the same object.
    picker->setDelegate(std::shared_ptr<HVPickerDelegate>(shared_from_this(), static_cast<HVPickerDelegate*>(this)));
    SharedScreens* shared = SharedScreens::installed();
    ViewController* tabs = shared ? shared->tabBarController() : nullptr;
    // The tab bar controller's view hosts the picker when there is one, otherwise the key window;
    // with neither, nothing is shown.
    View* host = tabs ? &tabs->view() : static_cast<View*>(Window::keyWindow());
    if (host) picker->showIn(*host);
}

bool PartyModeScreen::HVPickerShouldReturn(HVPicker& picker) {
    auto& options = static_cast<HVOptionsPicker&>(picker);
    std::optional<std::string> id = options.value();
    Value stored = BVSPartyMode::_ignoreItems();
    // Nothing stored yet means starting from an empty dictionary.
    Value items = stored ? stored : Value::dictionary();
    // A menu that vanished while the picker was open is not stored without its entry.
    if (id && !items[*id].isDictionary() && candidates_[*id].isDictionary()) {
        items.setObject(candidates_[*id], *id);
        // The id must be in the list before the row is inserted, because the table then asks for
        // the row count again. With 2 hidden menus the new one becomes row 2 and the adding row
        // moves to 3.
        ignoredItems_.push_back(*id);
        BVSPartyMode::_writeIgnoreItems(items);
        enforceReload_ = true;
        tableView().insertRowsAtIndexPaths({{2, int(ignoredItems_.size()) - 1}}, TableViewRowAnimation::Bottom);
    }
    // The picker closes whether or not a menu was added.
    picker.dismissMe();
    return true;
}

void PartyModeScreen::removeMenu(const IndexPath& path) {
    // The adding row has no id behind it and cannot be removed.
    if (path[1] >= int(ignoredItems_.size())) return;
    // A copy, since erasing from the list destroys the original.
    std::string id = ignoredItems_[size_t(path[1])];
    if (Value stored = BVSPartyMode::_ignoreItems()) {
        stored.removeObjectForKey(id);
        BVSPartyMode::_writeIgnoreItems(stored);
    }
    // As with inserting, the list shrinks before the table deletes the row, so that the count it
    // asks for matches.
    ignoredItems_.erase(ignoredItems_.begin() + path[1]);
    enforceReload_ = true;
    tableView().deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Right);
}

}  // namespace hv
