/*
 * Shows the general switches, a button that flushes the server's cache, and the list of servers
 * added by hand, in sections 0, 1 and 2. A switch either goes through the detail screen tied to
 * its key or is stored and announced here. Rows with a password park their action in one shared
 * pending record until the prompt calls back. The server list is read from the application state
 * each time, so changes are stored first and then shown in the table. Adding a server is
 * asynchronous, and its callback may arrive when the screen has gone.
 */
#include "GeneralSettingsScreen.h"

#include <algorithm>
#include <functional>
#include <map>

#include "BVSPlaybackSettings.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSettings.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "Classes/views/HVShowAlert.h"
#include "HVServerConfig.h"
#include "PartyModeGate.h"
#include "PartyModeScreen.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "SettingsRowViews.h"

namespace hv {

namespace {

// One identifier for each section. makeCell decides by it what to put into a new cell, so cells of
// different make-up are never swapped in reuse.
constexpr const char* kGeneralCell = "SCellGen";
constexpr const char* kFlushCell = "SCellFlush";
constexpr const char* kServerCell = "SCellServer";
constexpr const char* kAdditionalServersKey = "additionalServers";

// A row's detail screen: its class name in the registry, and how that
// class applies the row's switch.
struct DetailScreen {
    // Must be the name the class is registered under: it is used both to check for the class and
    // to make the screen.
    std::string className;
    std::function<void(int value, ViewController& screen)> applySwitch;
};

// The rows with a detail screen, by their setting's key.
const std::map<std::string, DetailScreen>& detailScreens() {
    // The map is built once and not changed after that, so the pointers to its entries given out
    // below stay valid, also while a password is being asked for.
    static const std::map<std::string, DetailScreen> screens = {
        {"enablePlayback",
         {"BVSPlaybackSettings", [](int value, ViewController&) { BVSPlaybackSettings::executeSettingWithValue(value); }}},
        {"partyModeEnabled",
         {"BVSPartyMode",
          [](int value, ViewController& screen) { PartyModeScreen::executeSettingWithValue(value, screen); }}},
    };
    return screens;
}

// Decides just how a row looks, by its key alone. What a switch or a tap does goes by
// registeredDetailScreen, which also wants the class to be registered.
bool hasDetailScreen(const SettingsRow& row) { return detailScreens().count(row.key) > 0; }

// The row's detail screen when its class is registered, so that it makes
// the screen and applies the switch; nullptr otherwise.
const DetailScreen* registeredDetailScreen(const SettingsRow& row) {
    auto found = detailScreens().find(row.key);
    if (found == detailScreens().end() || !ViewControllerRegistry::knows(found->second.className)) return nullptr;
    return &found->second;
}

// The guarded action waiting for the password: one for every screen, as
// the prompt is modal.
struct GeneralSettingsPending {
    // Null when nothing is waiting; the callbacks that would apply or open something stop on that.
    const DetailScreen* detail = nullptr;
    // The position the switch was moved to. It has no meaning when the prompt guards the opening
    // of a screen.
    bool value = false;
    // Held weakly, as the table may drop the cell while the prompt is up. The setting can still be
    // applied without it.
    std::weak_ptr<TableViewCell> cell;
};

GeneralSettingsPending& pendingGuarded() {
    static GeneralSettingsPending pending;
    return pending;
}

}  // namespace

GeneralSettingsScreen::GeneralSettingsScreen(const std::string& title, const Value&) {
    createRightBarButton();
    navigationItem().setTitle(title.empty() ? StringTable::text("SETTINGS", "Settings") : title);
    // Comes before the rows are taken from BVSettings, so that their texts are filled in by then.
    BVSettings::setDefaultTexts();
    general_ = BVSettings::general();
}

void GeneralSettingsScreen::loadView() {
    BVFundament::loadView();
    tableView().setOpaque(true);
}

// Gives one text for each stored item, in the same order, so a row number in section 2 is also the
// index in the stored array. A value that is missing or no array counts as an empty list.
std::vector<std::string> GeneralSettingsScreen::additionalServers() {
    std::vector<std::string> servers;
    Value stored = AppState::get(Value(kAdditionalServersKey));
    if (!stored.isArray()) return servers;
    for (const Value& server : stored.items()) servers.push_back(server.stringValue());
    return servers;
}

std::string GeneralSettingsScreen::titleForHeaderInSection(TableView&, int section) {
    switch (section) {
        case 0: return StringTable::text("General Settings", "General Settings");
        case 1: {
            const char* text = "Use \"Flush Cache\" if the information in Hovra gets out of sync with the server.";
            return StringTable::text(text, text);
        }
        default: {
            const char* text = "Additional Servers\nUse this to add servers that can not be found through the automatic "
                               "server discovery, e.g. remote servers.";
            return StringTable::text(text, text);
        }
    }
}

int GeneralSettingsScreen::numberOfRowsInSection(TableView&, int section) {
    if (section == 0) return int(general_.size());
    if (section == 1) return 1;
    // The extra row is the one for adding a server. With two servers there are three rows, and row
    // 2 is the add row.
    return int(additionalServers().size()) + 1;
}

std::shared_ptr<TableViewCell> GeneralSettingsScreen::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    const char* identifier = path[0] == 0 ? kGeneralCell : path[0] == 1 ? kFlushCell : kServerCell;
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = makeCell(identifier);
    configureCell(*cell, path);
    return cell;
}

// Builds the parts a cell keeps for life, found again later by their tags. What depends on the row
// is left to configureCell, because a cell made here is reused for other rows of its section.
std::shared_ptr<TableViewCell> GeneralSettingsScreen::makeCell(const std::string& identifier) {
    double h = tableView().rowHeight();
    auto cell = SettingsRowViews::newCell(TableViewCellStyle::Default, identifier, h);
    if (identifier == kGeneralCell) {
        cell->setEditingAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
        SettingsRowViews::addSwitchAndLabel(*cell, h, this, &GeneralSettingsScreen::doSwitch, 14, false);
    } else if (identifier == kServerCell) {
        SettingsRowViews::addField(*cell, h, 225, *this).setKeyboardType(KeyboardType::URL);
    } else {
        // This frame is a starting value; configureCell replaces it with the bounds of the content
        // view.
        auto button = std::make_shared<Button>(Rect{-1, 0, 302, 44});
        button->setTag(SettingsRowViews::kButtonTag);
        button->setBackgroundImage(DrawableImage::imageNamed("celbutton_red.png")->stretchableImage(6, 0), StateNormal);
        button->setBackgroundImage(DrawableImage::imageNamed("cellbutton_red.png")->stretchableImage(6, 0), StateSelected);
        button->setTitle(StringTable::text("Flush Cache", "Flush Cache"), StateNormal);
        button->setTitleColor(Color::whiteColor(), StateNormal);
        button->titleLabel().setFont(Font::boldSystemFontOfSize(19));
        button->setBackgroundColor(Color::clear());
        button->addTarget(this, &GeneralSettingsScreen::askFlush, TouchUpInside);
        cell->contentView().addSubview(button);
    }
    return cell;
}

void GeneralSettingsScreen::configureCell(TableViewCell& cell, const IndexPath& path) {
    if (path[0] == 1) {
        View* button = cell.viewWithTag(SettingsRowViews::kButtonTag);
        // A new cell's content view is sized later: the button follows it.
        button->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        button->setFrame(cell.contentView().bounds());
        return;
    }
    if (path[0] == 2) return configureServerCell(cell, path[1]);
    // A row past the end of the list gets an empty label rather than a read outside the vector.
    if (path[1] >= int(general_.size())) {
        static_cast<Label*>(cell.viewWithTag(SettingsRowViews::kLabelTag))->setText("");
        return;
    }
    const SettingsRow& row = general_[size_t(path[1])];
    SettingsRowViews::configureSwitchRow(cell, row, tableView().rowHeight(), false);
    // A row with a detail screen keeps the standard disclosure button, whose tap arrives in
    // accessoryButtonTappedForRowWithIndexPath. An accessory view would take that button's place,
    // so one left from an earlier use of the cell is removed. Other rows get the info button,
    // which leads to accessoryButtonTapped, and keep it when they are reused.
    if (hasDetailScreen(row)) {
        cell.setEditingAccessoryView(nullptr);
        cell.setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
    } else if (!cell.editingAccessoryView()) {
        cell.setEditingAccessoryView(
            SettingsRowViews::infoButton(this, &GeneralSettingsScreen::accessoryButtonTapped));
    }
    // There is no view on rows with a detail screen, hence the check.
    if (View* info = cell.editingAccessoryView().get()) info->setAccessibilityLabel(SettingsRowViews::infoLabel(row.text));
}

// A cell may change between a server row and the add row when it is reused, so what one branch
// sets the other sets back: the field's visibility, the cell's text and the accessory type.
void GeneralSettingsScreen::configureServerCell(TableViewCell& cell, int row) {
    auto* field = static_cast<TextField*>(cell.viewWithTag(SettingsRowViews::kFieldTag));
    std::vector<std::string> servers = additionalServers();
    if (row < int(servers.size())) {
        field->setHidden(true);
        cell.textLabel().setText(servers[size_t(row)]);
        cell.setEditingAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
        return;
    }
    // The field has no border on the white row, which a person takes for
    // the field: it spans the row, so its clear button stands at the row's end.
    double h = tableView().rowHeight();
    // The same gap is left on both sides of the field.
    double width = cell.contentView().bounds().size.width - 2 * SettingsRowViews::kFieldLeft;
    field->setAutoresizingMask(FlexibleWidth);
    field->setFrame(SettingsRowViews::fieldFrame(h, width));
    field->setHidden(false);
    field->setPlaceholder(StringTable::text("add new Server", "add new Server"));
    cell.textLabel().setText("");
    cell.setEditingAccessoryType(TableViewCellAccessoryType::None);
}

void GeneralSettingsScreen::reconfigureVisibleCells() {
    for (TableViewCell* cell : tableView().visibleCells()) {
        if (std::optional<IndexPath> path = tableView().indexPathForCell(*cell)) configureCell(*cell, *path);
    }
}

void GeneralSettingsScreen::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    reconfigureVisibleCells();
}

// Gives a stored server the delete control and the row after the last one the insert control. Both
// lead to commitEditingStyle.
TableViewCellEditingStyle GeneralSettingsScreen::editingStyleForRowAtIndexPath(TableView&, const IndexPath& path) {
    if (path[0] != 2) return TableViewCellEditingStyle::None;
    return path[1] < int(additionalServers().size()) ? TableViewCellEditingStyle::Delete
                                                       : TableViewCellEditingStyle::Insert;
}

// ---- the switches ----

void GeneralSettingsScreen::doSwitch(Control& control) {
    TableViewCell* cell = cellForSubview(&control);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    // The row is looked up at the time of the tap, since a reused cell may have moved. A control
    // whose cell is no longer in the table is ignored.
    if (!path || (*path)[0] != 0 || (*path)[1] >= int(general_.size())) return;
    const SettingsRow& row = general_[size_t((*path)[1])];
    bool on = static_cast<Switch&>(control).isOn();
    const DetailScreen* detail = registeredDetailScreen(row);
    // Nothing is stored yet: the switch already shows its new position, doSwitchKey applies it
    // once the password is accepted, and cancelSwitchKey moves it back.
    if (detail && row.usePassword) {
        pendingGuarded() = {detail, on, std::static_pointer_cast<TableViewCell>(cell->shared_from_this())};
        PartyModeGate::shared().queryPassword(HV_SELECTOR(this, GeneralSettingsScreen, doSwitchKey),
                                              HV_SELECTOR(this, GeneralSettingsScreen, cancelSwitchKey));
        return;
    }
    if (detail) {
        detail->applySwitch(on, *this);
    } else {
        // Stored as the text "1" or "0", and before the announcement, so that an observer reading
        // the store finds the new value.
        AppState::add(Value(on ? "1" : "0"), Value(row.key), true);
        executeSettingsKey(row.key, on);
    }
    SettingsRowViews::setSpokenState(*cell, on);
}

// Takes the record out before acting on it, so the shared record is empty again when applySwitch
// runs and a second call does nothing. The spoken state is set last, and just when the cell still
// exists.
void GeneralSettingsScreen::doSwitchKey() {
    GeneralSettingsPending pending = std::exchange(pendingGuarded(), {});
    if (!pending.detail) return;
    pending.detail->applySwitch(pending.value, *this);
    if (auto cell = pending.cell.lock()) SettingsRowViews::setSpokenState(*cell, pending.value);
}

// The switch was moved before the prompt came up, so it goes back to the opposite of the wanted
// value: a refused "on" sets it to off. Without a living cell there is nothing to put back, as no
// setting was changed.
void GeneralSettingsScreen::cancelSwitchKey() {
    GeneralSettingsPending pending = std::exchange(pendingGuarded(), {});
    auto cell = pending.cell.lock();
    if (auto* toggle = cell ? static_cast<Switch*>(cell->viewWithTag(SettingsRowViews::kSwitchTag)) : nullptr)
        toggle->setOn(!pending.value);
}

// Two keys also act on the device at once; every key, these two included, is then passed on to
// BVSettings.
void GeneralSettingsScreen::executeSettingsKey(const std::string& key, int value) {
    if (key == "preventSleep") SharedApplication::shared().setIdleTimerDisabled(value != 0);
    if (key == "useProximitySensing") Device::currentDevice().setProximityMonitoringEnabled(value != 0);
    BVSettings::executeSettingsKey(key, value, this);
}

// ---- help and detail screens ----

void GeneralSettingsScreen::accessoryButtonTapped(Control& control) {
    // Reached from the info button of rows without a detail screen. The row comes from the cell
    // around the button, and the page shows that setting's help.
    TableViewCell* cell = cellForSubview(&control);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path || (*path)[0] != 0 || (*path)[1] >= int(general_.size())) return;
    SettingsRowViews::pushHelpPage(*this, general_[size_t((*path)[1])], true);
}

// Serves two sections: a general row opens its detail screen, after the password if it has one,
// and a server row opens that server's configuration. The add row is turned away by the bounds
// check.
void GeneralSettingsScreen::accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath& path) {
    if (path[0] == 0 && path[1] < int(general_.size())) {
        const SettingsRow& row = general_[size_t(path[1])];
        const DetailScreen* detail = registeredDetailScreen(row);
        if (!detail) return;
        if (!row.usePassword) return openDetails(detail->className);
        // Just the screen to open is needed here; the value and the cell stay at their defaults.
        pendingGuarded() = {detail, false, {}};
        PartyModeGate::shared().queryPassword(HV_SELECTOR(this, GeneralSettingsScreen, doOpenTarget),
                                              HV_SELECTOR(this, GeneralSettingsScreen, cancelOpenTarget));
        return;
    }
    std::vector<std::string> servers = additionalServers();
    if (path[0] != 2 || path[1] >= int(servers.size())) return;
    // A server the registry does not know (yet) has no configuration to show.
    auto server = HVServer::findServer(Value(servers[size_t(path[1])]));
    auto configuration = server ? HVServerConfig::configMenuForServer(*server) : nullptr;
    NavigationController* navigation = navigationController();
    if (configuration && navigation) navigation->pushViewController(configuration, true);
}

// The empty title lets the screen choose its own, as BVSPlaybackSettings does with "Player
// Settings". Without a navigation controller, or when no screen could be made, nothing happens.
void GeneralSettingsScreen::openDetails(const std::string& className) {
    NavigationController* navigation = navigationController();
    auto screen = ViewControllerRegistry::makeWithRootTitle(className, "", Value());
    if (navigation && screen) navigation->pushViewController(screen, true);
}

// The record is emptied before the screen opens. The pointer taken out of it remains good, as it
// points into the static table of detail screens.
void GeneralSettingsScreen::doOpenTarget() {
    if (const DetailScreen* detail = std::exchange(pendingGuarded(), {}).detail) openDetails(detail->className);
}

void GeneralSettingsScreen::cancelOpenTarget() { pendingGuarded() = {}; }

// ---- flushing ----

void GeneralSettingsScreen::askFlush(Control&) {
    // The current server is looked up when the action runs, not when the question is asked, so a
    // change of server in between is respected and having none does no harm.
    setConfirmedAction([] {
        if (HVServer* server = HVServer::currentServer()) server->flushCache();
    });
    auto sheet = std::make_shared<ActionSheet>(
        StringTable::text("Do you want to flush the cache?", "Do you want to flush the cache?"),
        StringTable::text("CANCEL", "CANCEL"), StringTable::text("OK", "OK"), std::vector<std::string>());
    sheet->setClickedHandler(this, [this](ActionSheet& shown, int index) { actionSheetClickedButtonAtIndex(shown, index); });
    sheet->showInView(view(), true);
}

// ---- the servers added by hand ----

void GeneralSettingsScreen::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) {
    // Insert comes from the plus control as well as from the text field's callbacks below, so one
    // and the same entry may be committed more than once; addServer sorts that out.
    if (path[0] != 2) return;
    if (style == TableViewCellEditingStyle::Insert) addServer(path);
    if (style == TableViewCellEditingStyle::Delete) deleteServer(path);
}

// A server joins the list only once it is found: one that cannot join is
// neither listed nor kept, and its address stays in the field, to be
// corrected. Looking the host up may take seconds: the launch's probe
// threads do it.
void GeneralSettingsScreen::addServer(const IndexPath& path) {
    TableViewCell* cell = tableView().cellForRowAtIndexPath(path);
    auto* field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(SettingsRowViews::kFieldTag)) : nullptr;
    if (!field) return;
    // Ending the editing can lead back into this method through textFieldDidEndEditing, before the
    // lines below run. That inner call then starts the probe, and this one finds the text in
    // probing_ and stops.
    field->resignFirstResponder();
    std::string text = field->text();
    std::vector<std::string> servers = additionalServers();
    // An empty text or an address already in the list needs no probe; the field is just cleared.
    // The comparison is exact, so another spelling of the same host counts as a new entry.
    if (text.empty() || std::find(servers.begin(), servers.end(), text) != servers.end()) {
        field->setText("");
        return;
    }
    // Asked already (Return ends the editing too): its answer comes.
    if (!probing_.insert(text).second) return;
    // The answer can come after the screen is destroyed. The callback therefore asks this pointer
    // before it touches a member, and takes the address along by value.
    std::weak_ptr<ViewController> alive = weak_from_this();
    AppDelegate::appDelegate()->probeServer(text, [this, alive, text](const std::string& problem) {
        // Cleared for success and failure alike, so that an address that failed can be tried
        // again.
        if (!alive.expired()) probing_.erase(text);
        if (!problem.empty()) {
            HVShowAlert(text,
                        StringTable::text("This server cannot be added:", "This server cannot be added:") + " " +
                            problem + ".",
                        StringTable::text("OK", "OK"));
            return;
        }
        // Kept also when the screen has gone meanwhile: the server joined.
        if (!keepAdditionalServer(text) || alive.expired()) return;
        showAddedServer(text);
    });
}

// Checks the list a second time, because it may have changed while the probe ran. False means the
// address was there already, and then no row may be inserted. It uses no member of the screen, so
// the callback can call it after the screen has gone.
bool GeneralSettingsScreen::keepAdditionalServer(const std::string& text) {
    std::vector<std::string> servers = additionalServers();
    if (std::find(servers.begin(), servers.end(), text) != servers.end()) return false;
    Value stored = AppState::get(Value(kAdditionalServersKey));
    Value list = stored.isArray() ? stored.copy() : Value::array();
    // The new address goes to the end of the list, which showAddedServer relies on to find its
    // row.
    list.addObject(text);
    AppState::add(list, Value(kAdditionalServersKey), true);
    return true;
}

// The new row goes in above the add row; the field empties unless
// something else was typed there meanwhile.
void GeneralSettingsScreen::showAddedServer(const std::string& text) {
    // The list already holds the new server. With two servers before, its size is now 3, so the
    // new row is 2 and the add row has moved down to 3. Storing has to come first, as the table
    // checks the inserted row against numberOfRowsInSection.
    int added = int(additionalServers().size()) - 1;
    tableView().insertRowsAtIndexPaths({{2, added}}, TableViewRowAnimation::Bottom);
    TableViewCell* cell = tableView().cellForRowAtIndexPath({2, added + 1});
    auto* field = cell ? dynamic_cast<TextField*>(cell->viewWithTag(SettingsRowViews::kFieldTag)) : nullptr;
    if (field && field->text() == text) field->setText("");
}

void GeneralSettingsScreen::deleteServer(const IndexPath& path) {
    std::vector<std::string> servers = additionalServers();
    // The add row has no server behind it and stops here.
    if (path[1] >= int(servers.size())) return;
    const std::string& text = servers[size_t(path[1])];
    // An address that belongs to no known server skips this step and is still taken off the list.
    if (auto server = HVServer::findServer(Value(text))) server->setUseWOL(0);
    Value list = AppState::get(Value(kAdditionalServersKey)).copy();
    // The row can serve as index because additionalServers gives one text for each stored item, in
    // order.
    list.removeObjectAtIndex(size_t(path[1]));
    // The shorter list is stored before the row is deleted: the table compares its new row count
    // with numberOfRowsInSection, which reads the store.
    AppState::add(list, Value(kAdditionalServersKey), true);
    tableView().deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Right);
}

// Return acts like the plus control of the row. The false answer leaves the field's own handling
// of Return out, as addServer already ends the editing.
bool GeneralSettingsScreen::textFieldShouldReturn(TextField& field) {
    TableViewCell* cell = cellForSubview(&field);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (path && (*path)[0] == 2) commitEditingStyle(tableView(), TableViewCellEditingStyle::Insert, *path);
    return false;
}

// Leaving the field in any other way commits the address too. After Return this runs from within
// addServer, and the set of running probes keeps the address from being asked for twice.
void GeneralSettingsScreen::textFieldDidEndEditing(TextField& field) {
    BVFundament::textFieldDidEndEditing(field);
    TableViewCell* cell = cellForSubview(&field);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (path && (*path)[0] == 2) commitEditingStyle(tableView(), TableViewCellEditingStyle::Insert, *path);
}

}  // namespace hv
