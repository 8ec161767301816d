#pragma once

#include "SBCellBase.h"

namespace hv {

// A server-menu row offering a choice ("selectedIndex" over
// "choiceStrings"): its title at the left, the current choice at the right
// in the screen's selection colour. The screen makes the choice when the
// row is tapped. Main thread only.
class SBCellSelection : public SBCellBase {
public:
    static constexpr double kCellHeight = 53;

    SBCellSelection();
    std::string className() const override { return "SBCellSelection"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellSelection"; }
    double cellHeight() const override { return kCellHeight; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
    std::string spokenLabel() const override;

    // The choice shown for the item: "selectedIndex" counts from 1, and an
    // index that is no number, below 2 or past the last choice shows the
    // first; empty without choices.
    static std::string currentChoice(const Value& item);
};

}  // namespace hv
