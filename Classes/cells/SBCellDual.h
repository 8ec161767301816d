#pragma once

#include "SBCellBase.h"

namespace hv {

// A menu row of two lines: the title over a smaller detail line, for
// lists whose items carry a second line of text. Main thread only.
class SBCellDual : public SBCellBase {
public:
    static constexpr double kCellHeight = 53;

    SBCellDual();
    std::string className() const override { return "SBCellDual"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellDual"; }
    double cellHeight() const override { return kCellHeight; }

    void drawItem(const Value& item, const std::shared_ptr<HVMenu>& list,
                  const std::shared_ptr<MenuCellScreen>& menu) override;
};

}  // namespace hv
