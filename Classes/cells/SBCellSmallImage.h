#pragma once

#include "SBCellImage.h"

namespace hv {

// The image row in a short row (50 points): the tablet's track menus.
// Main thread only.
class SBCellSmallImage : public SBCellImage {
public:
    static constexpr double kCellHeight = 50;

    explicit SBCellSmallImage(std::string reuseIdentifier = cellIdentifier()) : SBCellImage(std::move(reuseIdentifier)) {}
    std::string className() const override { return "SBCellSmallImage"; }
    static std::shared_ptr<SBCellBase> produceCell();
    static std::string cellIdentifier() { return "SBCellSmallImage"; }
    double cellHeight() const override { return kCellHeight; }
};

}  // namespace hv
