#include "SBCellSlider.h"

#include <cmath>
#include <cstdio>

#include "MenuCellScreen.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Slider.h"

namespace hv {

namespace {

HookSlot<SBCellSlider::SliderMaker>& sliderMaker() {
    static auto* slot = new HookSlot<SBCellSlider::SliderMaker>;
    return *slot;
}

}  // namespace

Registration SBCellSlider::setSliderMaker(SliderMaker maker) { return sliderMaker().install(std::move(maker)); }

SBCellSlider::SBCellSlider() : SBCellBase(TableViewCellStyle::Default, cellIdentifier()) {}

std::shared_ptr<SBCellBase> SBCellSlider::produceCell() {
    auto cell = std::make_shared<SBCellSlider>();
    cell->makeParts();
    return cell;
}

// One value goes out per gesture: the action is for the finger lifted
// inside, never for the moves in between.
void SBCellSlider::makeParts() {
    const double h = kCellHeight;
    title_ = addControlTitle({11, 4, 298, h / 2 - 4});
    const Rect frame{25, h / 2 + 4, 270, 22};
    slider_ = sliderMaker() ? sliderMaker().get()(frame) : nullptr;
    if (!slider_) slider_ = std::make_shared<Slider>(frame);
    slider_->setTag(kSliderTag);
    slider_->addTarget(this, &SBCellSlider::doSliderChange, TouchUpInside);
    contentView().addSubview(slider_);
}

Value SBCellSlider::source() const {
    if (isSlider_) return dataset();
    return hasSlider_ ? elements().loopItem : Value();
}

// A "max" below the "min" leaves a scale of one value: the slider cannot
// move past either end.
void SBCellSlider::drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                            const std::shared_ptr<MenuCellScreen>& menu) {
    if (!menu) return;
    makeStatesForItem(item, list, menu);
    isSlider_ = item.isDictionary() && item.objectForKey("slider");
    Value loopItem = elements().loopItem;
    hasSlider_ = !isSlider_ && hasLoop() && loopItem.isDictionary() && loopItem.objectForKey("slider");
    Value keys = source();
    minValue_ = keys.isDictionary() ? keys.objectForKey("min").doubleValue() : 0;
    maxValue_ = keys.isDictionary() ? keys.objectForKey("max").doubleValue() : 0;
    Value initial = keys.isDictionary() ? keys.objectForKey("initial") : Value();
    currentValue_ = initial.isNumber() || initial.isString() ? initial.doubleValue() : minValue_;
    slider_->setRange(minValue_, maxValue_);
    slider_->setValue(currentValue_);

    const double h = kCellHeight;
    double width = tableWidth();
    slider_->setFrame({25, isSlider_ ? (h - 22) / 2 : h / 2 + 4, width - 50, 22});
    double titleWidth = width - 22 - (hasItems() ? 15 : hasIndex() ? 9 : 0);
    drawControlTitle(*title_, {11, 4, titleWidth, h / 2 - 4}, item, *menu);
    setAccessibilityLabel(spokenLabel());
}

void SBCellSlider::willDisplayCellforRowAtIndexPath(const IndexPath& path) { paintControlRow(rowColor(path), *title_); }

// The value goes under the parameter "valtag" names, truncated towards
// zero. An action without "valtag" has no place for the value: it is not
// sent at all, rather than sent without the value the user chose.
Value SBCellSlider::actionWithValue(MenuCellScreen& menu, const Value& keys, double value) const {
    Value found = menu.findAction("do", keys, isSlider_ ? indexPathInTable() : std::nullopt);
    if (!found.isDictionary() || !found.objectForKey("params").isDictionary()) return Value();
    Value action = found.copy();
    Value params = found.objectForKey("params").copy();
    Value valtag = params.objectForKey("valtag");
    if (!valtag.isString() || valtag.string().empty()) return Value();
    params.removeObjectForKey(Value("valtag"));
    params.setObject(Value(int(std::trunc(value))), valtag);
    action.setObject(params, Value("params"));
    return action;
}

// Nothing sent (an action that cannot carry the value, or no player): the
// slider stays where the finger left it, but the item keeps the value last
// sent, so a redraw shows what the player was told.
void SBCellSlider::doSliderChange(Control&) {
    auto screen = menu();
    Value keys = source();
    double value = slider_->value();
    Value action = screen && keys.isDictionary() ? actionWithValue(*screen, keys, value) : Value();
    if (action && screen->doAction(action, dataset(), true) == 0) {
        currentValue_ = value;
        keys.setObject(Value(value), Value("initial"));
    }
    setAccessibilityLabel(spokenLabel());
}

std::string SBCellSlider::spokenLabel() const {
    std::string label = spokenTitle();
    char number[32];
    std::snprintf(number, sizeof number, "%2.0f", slider_->value());
    return label + ". " + number;
}

}  // namespace hv
