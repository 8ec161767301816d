#pragma once

#include "SBCellBase.h"

namespace hv {

class Control;
class Label;
class Switch;

// A server-menu row that is an on/off setting ("checkbox"): its title and
// a switch at the right. Each flip sends the row's "on" or "off" action at
// once and keeps the new state in the item; a flip with nothing to send
// goes back. Main thread only.
class SBCellSwitch : public SBCellBase {
public:
    static constexpr double kCellHeight = 53;
    static constexpr int kSwitchTag = -7;

    SBCellSwitch();
    std::string className() const override { return "SBCellSwitch"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellSwitch"; }
    double cellHeight() const override { return kCellHeight; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    void willDisplayCellforRowAtIndexPath(const IndexPath& path) override;
    std::string spokenLabel() const override;

    // The switch's action.
    void doSwitch(Control& sender);

    Label& titleLabel() const { return *title_; }
    Switch& theSwitch() const { return *switch_; }

private:
    void makeParts();

    std::shared_ptr<Label> title_;
    std::shared_ptr<Switch> switch_;
};

}  // namespace hv
