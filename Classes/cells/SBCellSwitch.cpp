#include "SBCellSwitch.h"

#include "Classes/appstate/StringTable.h"
#include "MenuCellScreen.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"

namespace hv {

SBCellSwitch::SBCellSwitch() : SBCellBase(TableViewCellStyle::Default, cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBCellSwitch::produceCell() {
    auto cell = std::make_shared<SBCellSwitch>();
    cell->makeParts();
    return cell;
}

// The switch is added at its fitted size, 11 points from the right edge,
// centred; the title takes the room to its left on as many lines as needed.
void SBCellSwitch::makeParts() {
    const double h = kCellHeight;
    switch_ = std::make_shared<Switch>(Rect{220, (h - 27) / 2, 94, 27});
    switch_->setTag(kSwitchTag);
    switch_->addTarget(this, &SBCellSwitch::doSwitch, ValueChanged);
    Size fitted = switch_->sizeThatFits({94, 27});
    switch_->setFrame({frame().width() - 11 - fitted.width, (h - fitted.height) / 2, fitted.width, fitted.height});
    contentView().addSubview(switch_);
    title_ = addControlTitle({11, 4, 215, h - 8});
    title_->setLineBreakMode(LineBreakMode::WordWrap);
    title_->setNumberOfLines(0);
}

void SBCellSwitch::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                            const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    makeStatesForItem(item, list, menu);
    double margin = (hasIndex() ? 26 : 11) + (menu->isContextMenu() ? 22 : 0);
    Size fitted = switch_->sizeThatFits({94, 27});
    double width = tableWidth();
    switch_->setFrame({width - margin - fitted.width, (kCellHeight - fitted.height) / 2, fitted.width, fitted.height});
    Value checkbox = item.isDictionary() ? item.objectForKey("checkbox") : Value();
    switch_->setOn(checkbox.intValue() != 0);
    drawControlTitle(*title_, {11, 4, width - 11 - margin - fitted.width, kCellHeight - 8}, item, *menu);
    setAccessibilityLabel(spokenLabel());
}

void SBCellSwitch::willDisplayCellforRowAtIndexPath(const IndexPath& path) { paintControlRow(rowColor(path), *title_); }

// Nothing sent (no action of that name, or the screen could not send it):
// the switch goes back and the item keeps its state.
void SBCellSwitch::doSwitch(Control&) {
    auto screen = menu();
    Value item = dataset();
    if (!screen || !item.isDictionary()) return;
    bool on = switch_->isOn();
    Value action = screen->findAction(on ? "on" : "off", item, indexPathInTable());
    if (!action.isDictionary() || screen->doAction(action, item, true) != 0) {
        switch_->setOn(!on);
        return;
    }
    item.setObject(Value(on ? 1 : 0), Value("checkbox"));
    setAccessibilityLabel(spokenLabel());
}

std::string SBCellSwitch::spokenLabel() const {
    return spokenTitle() + ". " + (switch_->isOn() ? StringTable::text("ON", "On") : StringTable::text("OFF", "Off"));
}

}  // namespace hv
