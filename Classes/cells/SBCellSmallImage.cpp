/*
 * Makes a ready image row: the parts are added before the cell is handed out.
 */
#include "SBCellSmallImage.h"

namespace hv {

std::shared_ptr<SBCellBase> SBCellSmallImage::produceCell() {
    auto cell = std::make_shared<SBCellSmallImage>();
    cell->addParts();
    return cell;
}

}  // namespace hv
