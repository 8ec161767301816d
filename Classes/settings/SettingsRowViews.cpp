/*
 * Makes and fills the views that rows of the settings tables have in common. One set of methods
 * puts a switch and label, or a text field, into a new cell; another later finds the switch and
 * label by their tags and gives them a row's text, stored state and final frames. The tags are the
 * only link between the two steps, so a cell has to be equipped before it is configured. Switch
 * states are read from AppState and not written here; storing a change is up to the target of the
 * switch.
 */
#include "SettingsRowViews.h"

#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Classes/views/HovraColors.h"
#include "Classes/tablescreen/BVFundament.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/DrawableImage.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"

namespace hv {

namespace {

const Color kSettingsRowHelpBackground = HovraColors::paleBackground();
constexpr double kSwitchWidth = 94;
constexpr double kSwitchHeight = 27;
constexpr double kLabelLeft = 10;
constexpr double kOneLineHeight = 26;
constexpr double kNewCellWidth = 320;
constexpr double kFieldHeight = 26;

// Centres the switch in the row height less one: a row of 44 gives (43 - 27) / 2 = 8.
double switchTop(double rowHeight) { return ((rowHeight - 1) - kSwitchHeight) / 2; }

// In a row of 44, a one-line label starts at (44 - 26) / 2 = 9, while a tall one starts at 0 and
// is 43 high.
Rect labelFrame(double rowHeight, double width, bool tall) {
    return tall ? Rect{kLabelLeft, 0, width, rowHeight - 1}
                : Rect{kLabelLeft, (rowHeight - kOneLineHeight) / 2, width, kOneLineHeight};
}

}  // namespace

// The frames are provisional: configureSwitchRow sets them again from the cell's actual width. The
// switch is returned so that the public template can add the caller's target to it.
Control& SettingsRowViews::addSwitchAndLabel(TableViewCell& cell, double h, double fontSize, bool wraps) {
    auto toggle = std::make_shared<Switch>(Rect{158, switchTop(h), kSwitchWidth, kSwitchHeight});
    toggle->setTag(kSwitchTag);
    auto label = std::make_shared<Label>(labelFrame(h, 148, wraps));
    label->setTag(kLabelTag);
    label->setFont(Font::boldSystemFontOfSize(fontSize));
    label->setMinimumFontSize(fontSize);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextAlignment(TextAlignment::Left);
    label->setLineBreakMode(wraps ? LineBreakMode::WordWrap : LineBreakMode::MiddleTruncation);
    // Zero lines means no limit, which word wrapping needs; a single line is cut in the middle
    // instead.
    label->setNumberOfLines(wraps ? 0 : 1);
    label->setTextColor(Color::black());
    label->setHighlightedTextColor(Color::whiteColor());
    cell.contentView().addSubview(toggle);
    cell.contentView().addSubview(label);
    return *toggle;
}

// The cell must already have its switch and label, as both are used without a check. In a content
// view 300 wide the label runs from 10 to 170 and the switch from 170 to 264, so they meet without
// overlapping; changing 140 or 130 alone would break that.
void SettingsRowViews::configureSwitchRow(TableViewCell& cell, const SettingsRow& row, double h, bool tallLabel) {
    double w = cell.contentView().bounds().size.width;
    auto* label = static_cast<Label*>(cell.viewWithTag(kLabelTag));
    auto* toggle = static_cast<Switch*>(cell.viewWithTag(kSwitchTag));
    label->setAutoresizingMask(FlexibleWidth);
    label->setFrame(labelFrame(h, w - 140, tallLabel));
    label->setText(row.text);
    // When the cell changes its width, the label stretches and the switch keeps its distance from
    // the right edge.
    toggle->setAutoresizingMask(FlexibleLeftMargin);
    toggle->setFrame({w - 130, switchTop(h), kSwitchWidth, kSwitchHeight});
    toggle->setOn(storedSwitch(row.key));
    // Comes last because it reads back the text and the state set above.
    setSpokenState(cell, toggle->isOn());
}

// Takes the text from the label, so the label must be up to date first. After a switch changes,
// this has to be called again, or the old state is still spoken.
void SettingsRowViews::setSpokenState(TableViewCell& cell, bool on) {
    auto* label = static_cast<Label*>(cell.viewWithTag(kLabelTag));
    std::string state = on ? StringTable::text("ON", "On") : StringTable::text("OFF", "Off");
    cell.setAccessibilityLabel((label ? label->text() : std::string()) + ". " + state);
}

std::shared_ptr<Button> SettingsRowViews::makeInfoButton() {
    // Loaded once and kept, as every row shows it.
    static const std::shared_ptr<DrawableImage> image = DrawableImage::imageNamed("infoDisclosure.png");
    // Without the picture the button still gets a size, so it keeps an area to tap.
    Size size = image ? image->size() : Size{29, 31};
    auto button = std::make_shared<Button>(Rect{0, 0, size.width, size.height});
    button->setImage(image, StateNormal);
    return button;
}

// The translated format decides where the text goes: "%@ Information" with "Volume" gives "Volume
// Information". A format without "%@" is returned unchanged.
std::string SettingsRowViews::infoLabel(const std::string& text) {
    std::string format = StringTable::text("INFORMATION_SPECIFIC_PLAYER", "%@ Information");
    size_t at = format.find("%@");
    return at == std::string::npos ? format : format.replace(at, 2, text);
}

// Without a navigation controller there is nowhere to push, and nothing happens.
void SettingsRowViews::pushHelpPage(ViewController& screen, const SettingsRow& row, bool readOnly) {
    NavigationController* navigation = screen.navigationController();
    if (!navigation) return;
    auto page = std::make_shared<ViewController>("Text");
    page->navigationItem().setTitle(row.text);
    // If the page's view is not a text view, the page is still pushed, with its title only. A
    // false readOnly leaves the view's own editing setting alone.
    if (auto* text = dynamic_cast<TextView*>(&page->view())) {
        if (readOnly) text->setEditable(false);
        text->setBackgroundColor(kSettingsRowHelpBackground);
        text->setText(row.help);
    }
    navigation->pushViewController(page, true);
}

TextField& SettingsRowViews::addField(TableViewCell& cell, double rowHeight, double width, BVFundament& screen) {
    auto field = std::make_shared<TextField>(fieldFrame(rowHeight, width));
    field->setTag(kFieldTag);
    field->setHidden(true);
    field->setBackgroundColor(Color::whiteColor());
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setAutocorrectionType(TextAutocorrectionType::No);
    field->setAutocapitalizationType(TextAutocapitalizationType::None);
    field->setDelegate(screen.cellFieldDelegate());
    cell.contentView().addSubview(field);
    return *field;
}

// A row of 44 gives a top of (43 - 26) / 2 + 1 = 9.5.
Rect SettingsRowViews::fieldFrame(double rowHeight, double width) {
    return {kFieldLeft, ((rowHeight - 1) - kFieldHeight) / 2 + 1, width, kFieldHeight};
}

std::shared_ptr<TableViewCell> SettingsRowViews::newCell(TableViewCellStyle style, const std::string& identifier,
                                                        double rowHeight) {
    auto cell = std::make_shared<TableViewCell>(style, identifier);
    cell->setFrame({0, 0, kNewCellWidth, rowHeight});
    cell->setBackgroundColor(Color::whiteColor());
    cell->layoutIfNeeded();
    return cell;
}

// Values that are neither number nor string, a missing one included, count as off.
bool SettingsRowViews::storedSwitch(const std::string& key) {
    Value stored = AppState::get(Value(key));
    return (stored.isNumber() || stored.isString()) && stored.boolValue();
}

}  // namespace hv
