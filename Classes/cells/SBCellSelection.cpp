/*
 * Shows a title with the current one of several choices beside it. drawItem fills both labels,
 * with currentChoice picking the second from the item alone, and then sets the accessory. The
 * spoken label comes last because it is read back from those views rather than from the item.
 */
#include "SBCellSelection.h"

#include "MenuCellScreen.h"
#include "Platform/UI/Label.h"

namespace hv {

SBCellSelection::SBCellSelection() : SBCellBase(TableViewCellStyle::Value1, cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBCellSelection::produceCell() { return std::make_shared<SBCellSelection>(); }

std::string SBCellSelection::currentChoice(const Value& item) {
    Value choices = item.isDictionary() ? item.objectForKey("choiceStrings") : Value();
    if (!choices.isArray() || choices.count() == 0) return "";
    Value selected = item.objectForKey("selectedIndex");
    // Turns the count from 1 into an array index: 3 becomes 2, while 1, 0 or a text become 0. With
    // three choices, 5 becomes 4, which is past the end, and the next line sets it to 0.
    int index = selected.isNumber() && selected.intValue() >= 2 ? selected.intValue() - 1 : 0;
    if (size_t(index) >= choices.count()) index = 0;
    Value choice = choices.objectAtIndex(size_t(index));
    return choice.isString() ? choice.string() : choice.description();
}

void SBCellSelection::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                               const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    Label& title = textLabel();
    title.setTextColor(menu->bvTextColor());
    title.setMinimumFontSize(13);
    title.setAdjustsFontSizeToFitWidth(true);
    title.setLineBreakMode(LineBreakMode::MiddleTruncation);
    title.setText(itemText(item));
    Label& detail = *detailTextLabel();
    detail.setText(currentChoice(item));
    detail.setTextColor(menu->bvSelectionColor());
    makeStatesForItem(item, list, menu);
    configureAccessoryForItem(item, list.get(), *menu);
    setNeedsLayout();
    setAccessibilityLabel(spokenLabel());
}

std::string SBCellSelection::spokenLabel() const {
    std::string label = spokenTitle();
    if (std::string choice = detailTextLabel()->text(); !choice.empty()) label += ". " + choice;
    auto accessory = std::dynamic_pointer_cast<Label>(accessoryView());
    // A text in the accessory is spoken first: accessory "2", title "Speed" and choice "Fast" give
    // "2. Speed. Fast".
    if (accessory && !accessory->text().empty()) label = accessory->text() + ". " + label;
    return label;
}

}  // namespace hv
