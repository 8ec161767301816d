/*
 * Shows two bit-rate caps, one for WiFi and one for cellular, and stores the one picked from a
 * list of labels. The rows and the table of kbps values to labels are shared by the whole program
 * and filled once, so the static methods also work without a screen. A tap on a row gives the
 * focus to a hidden field in its cell, which opens the picker. When the field returns, its text is
 * turned back into a number, stored, announced and shown by a delayed reload. Colours and header
 * sizes are worked out anew on each call, because they depend on where the screen is shown.
 */
#include "BVSPlaybackSettings.h"

#include <algorithm>
#include <cmath>

#include "Classes/pickers/HVOptionsInput.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/BVSettings.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/BVTableView.h"
#include "Classes/tablescreen/HVNowPlayingPage.h"
#include "Classes/tablescreen/UIViewControllerHovra.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/TableViewCell.h"
#include "SettingsRowViews.h"

namespace hv {

namespace {

constexpr const char* kLimitCell = "CPMCellLimit";
constexpr double kHeaderTop = 5;
// Added to the text height for the whole header: 5 points lie above the label (kHeaderTop) and the
// other 10 below it.
constexpr double kHeaderPadding = 15;

// The order counts: setDefaultTexts writes the help texts by index, and a table row number is used
// as index here. The list is not const because those texts come in after it is built.
std::vector<SettingsRow>& bitrateRows() {
    static std::vector<SettingsRow> rows = {
        {StringTable::text("WiFi", "WiFi"), "", "bitrateLimitWiFi", 0, false},
        {StringTable::text("Cellular", "Cellular"), "", "bitrateLimitCell", 128, false},
    };
    return rows;
}

// Empty until setDefaultTexts has run, which uses that as its sign that work is left to do. The
// map keeps the caps in order of kbps.
std::map<int, std::string>& labels() {
    static std::map<int, std::string> table;
    return table;
}

// One font both for measuring the header and for drawing it, so that the computed height fits the
// text.
const std::shared_ptr<Font>& headerFont() {
    static const std::shared_ptr<Font> font = Font::boldSystemFontOfSize(18);
    return font;
}

// The label of the stored cap; empty for a value that has none.
std::string storedLabel(const SettingsRow& row) {
    Value stored = AppState::get(Value(row.key));
    // Numbers and texts are both accepted, so 128 and "128" give "128 kbps". A number outside the
    // table, such as 100, gives an empty text, and find does not add it to the shared table as
    // operator[] would.
    if (!stored.isNumber() && !stored.isString()) return {};
    auto found = labels().find(stored.intValue());
    return found == labels().end() ? std::string() : found->second;
}

}  // namespace

BVSPlaybackSettings::BVSPlaybackSettings(const std::string& title, const Value&)
    : reload_([this] {
          // The editing ends first, so that the picker's field has lost the focus before the
          // reload reuses the cell it sits in.
          view().endEditing(true);
          tableView().reloadData();
      }) {
    createRightBarButton();
    navigationItem().setTitle(title.empty() ? StringTable::text("PLAYER_SETTINGS", "Player Settings") : title);
    setDefaultTexts();
}

BVSPlaybackSettings::~BVSPlaybackSettings() {
    AppDelegate::appDelegate()->storeAppData();
}

void BVSPlaybackSettings::setDefaultTexts() {
    // The labels are filled last, so a table that is not empty means the help texts are in place
    // too.
    if (!labels().empty()) return;
    const char* description =
        "Squeezebox Server can automatically convert your music files to MP3 on-the-fly to play back other formats "
        "than MP3.  It can also recompress your MP3 files to lower the bitrate of the data streamed to your player.  "
        "This is useful if you are connecting your player to the server across the Internet or are having "
        "intermittent problems using a wireless network.  You can choose the maximum bitrate that Squeezebox Server "
        "will stream to your player.  MP3 songs encoded at a bitrate lower than the maximum bitrate won't be "
        "converted.";
    std::string detail = StringTable::text("SETUP_MP3BITRATE_DESC", description);
    const char* wifi = "This setting determines the bitrate limit when using WiFi communication";
    const char* cell = "This setting determines the bitrate limit when using cellular communication";
    bitrateRows()[0].help = StringTable::text(wifi, wifi) + "\n\n" + detail;
    bitrateRows()[1].help = StringTable::text(cell, cell) + "\n\n" + detail;
    // The space before 64 is needed because the picker sorts by text: a space comes before the
    // digits, while "64 kbps" would land behind "320 kbps".
    labels() = {{0, StringTable::text("OFF", "Off")}, {64, " 64 kbps"},  {128, "128 kbps"}, {160, "160 kbps"},
                {192, "192 kbps"},                    {256, "256 kbps"}, {320, "320 kbps"}};
}

void BVSPlaybackSettings::enablePlayback(bool on) {
    BVSettings::executeSettingsKey("enablePlayback", on);
    AppState::add(Value::boolean(on), Value("enablePlayback"), true);
}

// The first announcement and the stored value carry on or off; the second one passes the number on
// as it came.
void BVSPlaybackSettings::executeSettingWithValue(int value) {
    enablePlayback(value != 0);
    BVSettings::executeSettingsKey("enablePlayback", value);
}

const std::vector<SettingsRow>& BVSPlaybackSettings::bitrates() { return bitrateRows(); }

// Fills the table first, so a caller needs no screen and no earlier call.
const std::map<int, std::string>& BVSPlaybackSettings::bitrateLabels() {
    setDefaultTexts();
    return labels();
}

// With the English texts the order is " 64 kbps", "128 kbps" up to "320 kbps", then "Off", as
// letters sort behind digits.
std::vector<std::string> BVSPlaybackSettings::sortedBitrateLabels() {
    std::vector<std::string> sorted;
    for (const auto& [kbps, label] : bitrateLabels()) sorted.push_back(label);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// ---- colours ----

bool BVSPlaybackSettings::insideNowPlayingPage() const {
    // The cast of a null pointer gives null, so a screen that is not yet in a navigation
    // controller counts as outside. The answer may change once it is pushed.
    return dynamic_cast<HVNowPlayingPage*>(navigationController()) != nullptr;
}

Color BVSPlaybackSettings::bvBackgroundColor() const {
    return insideNowPlayingPage() ? HovraColors::deepBlue() : HovraColors::paleBackground();
}

Color BVSPlaybackSettings::bvTextColor() const {
    static const Color light = Color::rgb255(76, 86, 108);
    return insideNowPlayingPage() ? Color::whiteColor() : light;
}

Color BVSPlaybackSettings::bvShadowColor() const {
    return insideNowPlayingPage() ? Color::darkGray() : Color::whiteColor();
}

// ---- the table ----

void BVSPlaybackSettings::loadView() {
    BVFundament::loadView();
    tableView().setBackgroundColor(bvBackgroundColor());
}

void BVSPlaybackSettings::viewDidLoad() {
    // The navigation controller is known by now.
    tableView().setBackgroundColor(bvBackgroundColor());
    BVFundament::viewDidLoad();
    // Taps on rows are ignored in editing mode without this, and the picker could not be opened
    // then.
    tableView().setAllowsSelectionDuringEditing(true);
}

void BVSPlaybackSettings::willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double) {
    // Cells out of sight need nothing here: they are configured when the table asks for them.
    for (TableViewCell* cell : tableView().visibleCells()) {
        std::optional<IndexPath> path = tableView().indexPathForCell(*cell);
        if (path && (*path)[0] == 1) configureCell(*cell, (*path)[1]);
    }
}

std::string BVSPlaybackSettings::titleForHeaderInSection(TableView&, int section) {
    return section == 1 ? StringTable::text("SETUP_MAXBITRATE", "Bitrate Limiting") : std::string();
}

// Zero for a section without a title, whose header is then just the padding of 15 points.
double BVSPlaybackSettings::headerTextHeight(TableView& table, int section) {
    std::string title = titleForHeaderInSection(table, section);
    return title.empty() ? 0 : sizeWithFont(title, *headerFont()).height;
}

// Must give the same height as the view built in viewForHeaderInSection, hence the shared helper
// and constant.
double BVSPlaybackSettings::heightForHeaderInSection(TableView& table, int section) {
    return headerTextHeight(table, section) + kHeaderPadding;
}

std::shared_ptr<View> BVSPlaybackSettings::viewForHeaderInSection(TableView& table, int section) {
    double width = table.bounds().size.width;
    // The margin grows with the table: a width of 320 gives 10, a width of 768 gives 44.8 + 10,
    // rounded to 55, which leaves 658 for the label.
    double margin = std::round((width - 320) * 0.1 + 10);
    double textHeight = headerTextHeight(table, section);
    auto label = std::make_shared<Label>(Rect{margin, kHeaderTop, width - 2 * margin, textHeight});
    label->setText(titleForHeaderInSection(table, section));
    label->setTextColor(bvTextColor());
    label->setShadowColor(bvShadowColor());
    label->setShadowOffset({0, 1});
    label->setBackgroundColor(bvBackgroundColor());
    label->setOpaque(true);
    label->setFont(headerFont());
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    auto header = std::make_shared<View>(Rect{0, 0, width, textHeight + kHeaderPadding});
    header->addSubview(label);
    return header;
}

// What stays the same for both rows is set once, when the cell is made; configureCell sets the
// rest on each use, as a reused cell may have shown the other row.
std::shared_ptr<TableViewCell> BVSPlaybackSettings::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kLimitCell);
    if (!cell) {
        cell = SettingsRowViews::newCell(TableViewCellStyle::Value1, kLimitCell, table.rowHeight());
        cell->setEditingAccessoryView(SettingsRowViews::infoButton(this, &BVSPlaybackSettings::accessoryButtonTapped));
        cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
        cell->setEditingAccessoryType(TableViewCellAccessoryType::None);
    }
    configureCell(*cell, path[1]);
    return cell;
}

void BVSPlaybackSettings::configureCell(TableViewCell& cell, int row) {
    if (row >= int(bitrateRows().size())) return;
    const SettingsRow& setting = bitrateRows()[size_t(row)];
    cell.textLabel().setText(setting.text);
    std::string shown = storedLabel(setting);
    if (Label* detail = cell.detailTextLabel()) detail->setText(shown);
    cell.editingAccessoryView()->setAccessibilityLabel(SettingsRowViews::infoLabel(setting.text));
    // A reused cell has its field already, and a second one would pile up on it. The old field may
    // still hold the other row's label, which didSelectRowAtIndexPath replaces before the picker
    // opens.
    if (cell.viewWithTag(SettingsRowViews::kFieldTag)) return;
    // Never shown: it only carries the picker in the keyboard's place.
    auto field = std::make_shared<HVOptionsInput>(Rect{});
    field->setHidden(true);
    Value options = Value::array();
    for (const std::string& label : sortedBitrateLabels()) options.addObject(label);
    field->setOptions(options);
    field->setText(shown);
    field->setTag(SettingsRowViews::kFieldTag);
    field->setDelegate(cellFieldDelegate());
    cell.addSubview(field);
}

std::optional<IndexPath> BVSPlaybackSettings::willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    return path[0] == 1 ? std::optional<IndexPath>(path) : std::nullopt;
}

void BVSPlaybackSettings::didSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (path[0] != 1 || path[1] >= int(bitrateRows().size())) return;
    TableViewCell* cell = table.cellForRowAtIndexPath(path);
    auto* field = cell ? static_cast<TextField*>(cell->viewWithTag(SettingsRowViews::kFieldTag)) : nullptr;
    if (!field) return;
    // The text is set from the store before the field gets the focus, so the picker starts from
    // this row's current cap.
    field->setText(storedLabel(bitrateRows()[size_t(path[1])]));
    field->becomeFirstResponder();
}

// Turns the picked label back into its cap: "128 kbps" is found in the table and 128 is stored
// under the row's key. An empty or unknown text changes nothing, and the field may return in every
// case.
bool BVSPlaybackSettings::textFieldShouldReturn(TextField& field) {
    TableViewCell* cell = cellForSubview(&field);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path || (*path)[1] >= int(bitrateRows().size()) || field.text().empty()) return true;
    const auto& table = bitrateLabels();
    auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.second == field.text(); });
    const SettingsRow& row = bitrateRows()[size_t((*path)[1])];
    if (found == table.end() || row.key.empty()) return true;
    // Stored before it is announced, so an observer that reads the store finds the new cap.
    AppState::add(Value(found->first), Value(row.key), true);
    BVSettings::executeSettingsKey(row.key, found->first);
    // Left to the timer, so that the table is not rebuilt while a field in one of its cells is
    // still in this callback.
    reload_.schedule(0);
    return true;
}

// The button does not know its row, so the row is found through the cell around it at the time of
// the tap.
void BVSPlaybackSettings::accessoryButtonTapped(Control& control) {
    TableViewCell* cell = cellForSubview(&control);
    std::optional<IndexPath> path = cell ? tableView().indexPathForCell(*cell) : std::nullopt;
    if (!path || (*path)[0] != 1 || (*path)[1] >= int(bitrateRows().size())) return;
    SettingsRowViews::pushHelpPage(*this, bitrateRows()[size_t((*path)[1])], false);
}

}  // namespace hv
