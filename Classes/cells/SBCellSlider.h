#pragma once

#include <functional>
#include <memory>

#include "Platform/Foundation/Registration.h"
#include "SBCellBase.h"

namespace hv {

class Control;
class Label;
class Slider;
struct Rect;

// A server-menu row that sets a value on a scale ("slider", or an
// "item_loop" whose first element has one): its title over a slider.
// Lifting the finger inside the slider sends the value with the row's "do"
// action, under the parameter its "valtag" names, and keeps it in the item
// so that a redraw shows it; an action that cannot carry the value sends
// nothing and the slider keeps its position. While it moves, the slider
// shows its value in the now-playing panel's level display, as the panel's
// own do.
// Main thread only.
class SBCellSlider : public SBCellBase {
public:
    static constexpr double kCellHeight = 89;
    static constexpr int kSliderTag = -8;

    // Makes the slider of a new row. The now-playing panel installs one
    // that lends the slider its level display; without it the row has a
    // plain slider that shows its value nowhere else.
    using SliderMaker = std::function<std::shared_ptr<Slider>(const Rect& frame)>;
    [[nodiscard]] static Registration setSliderMaker(SliderMaker maker);

    SBCellSlider();
    std::string className() const override { return "SBCellSlider"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellSlider"; }
    double cellHeight() const override { return kCellHeight; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    void willDisplayCellforRowAtIndexPath(const IndexPath& path) override;
    std::string spokenLabel() const override;

    // The slider's action, once per gesture.
    void doSliderChange(Control& sender);

    Label& titleLabel() const { return *title_; }
    Slider& slider() const { return *slider_; }
    bool isSlider() const { return isSlider_; }
    bool hasSlider() const { return hasSlider_; }
    double currentValue() const { return currentValue_; }
    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }

private:
    void makeParts();
    // The dictionary that holds the slider's keys: the item or its loop item.
    Value source() const;
    // The action to send with the value in place; nil when none can carry it.
    Value actionWithValue(MenuCellScreen& menu, const Value& source, double value) const;

    std::shared_ptr<Label> title_;
    std::shared_ptr<Slider> slider_;
    bool isSlider_ = false;
    bool hasSlider_ = false;
    double currentValue_ = 0;
    double minValue_ = 0;
    double maxValue_ = 0;
};

}  // namespace hv
