/*
 * Keeps one map from class name to the maker and row height of a cell, filled with the library's
 * own cells on first use. Registering, making, measuring and resetting all work on that map. An
 * entry has either a fixed height or a function that works the height out for the item, and the
 * function wins when both are set. Unknown names are no error: they give nullptr or 0.
 */
#include "MenuCellRegistry.h"

#include <map>

#include "AVCellCovers.h"
#include "AVCellList.h"
#include "MenuCellScreen.h"
#include "SBCellBase.h"
#include "SBCellCovers.h"
#include "SBCellDual.h"
#include "SBCellImage.h"
#include "SBCellInput.h"
#include "SBCellSelection.h"
#include "SBCellSlider.h"
#include "SBCellSwitch.h"
#include "SBCellVar.h"
#include "SBCellSmallImage.h"
#include "SBSpecialCell.h"
#include "Platform/UI/TableView.h"

namespace hv {

namespace {

using CellClasses = std::map<std::string, MenuCellRegistry::CellClass>;

// A grid row is as high as an item for the screen's table.
double gridRowHeight(const Value&, const HVMenu*, MenuCellScreen& menu) {
    return AVCellCovers::itemSize(menu.cellTableView()).height;
}

// Builds a new map at each call, so the first use and resetForTesting() start from the same
// entries. Cells whose height depends on the table or the item have 0 here and a height function
// beside it.
CellClasses ownCellClasses() {
    return {
        {AVCellList::cellIdentifier(), {&AVCellList::produceCell, SBCellImage::kCellHeight, nullptr}},
        {AVCellCovers::cellIdentifier(), {&AVCellCovers::produceCell, 0, &gridRowHeight}},
        {SBCellCovers::cellIdentifier(), {&SBCellCovers::produceCell, 0, &gridRowHeight}},
        {SBCellSmallImage::cellIdentifier(), {&SBCellSmallImage::produceCell, SBCellSmallImage::kCellHeight, nullptr}},
        {SBCellBase::cellIdentifier(), {&SBCellBase::produceCell, SBCellBase::kCellHeight, nullptr}},
        {SBCellDual::cellIdentifier(), {&SBCellDual::produceCell, SBCellDual::kCellHeight, nullptr}},
        {SBCellImage::cellIdentifier(), {&SBCellImage::produceCell, SBCellImage::kCellHeight, nullptr}},
        {SBSpecialCell::cellIdentifier(), {&SBSpecialCell::produceCell, SBCellImage::kCellHeight, nullptr}},
        {SBCellInput::cellIdentifier(), {&SBCellInput::produceCell, SBCellInput::kCellHeight, nullptr}},
        {SBCellSelection::cellIdentifier(), {&SBCellSelection::produceCell, SBCellSelection::kCellHeight, nullptr}},
        {SBCellSlider::cellIdentifier(), {&SBCellSlider::produceCell, SBCellSlider::kCellHeight, nullptr}},
        {SBCellSwitch::cellIdentifier(), {&SBCellSwitch::produceCell, SBCellSwitch::kCellHeight, nullptr}},
        {SBCellVar::cellIdentifier(), {&SBCellVar::produceCell, 0, &SBCellVar::cellHeightForItem}},
    };
}

CellClasses& cellClasses() {
    // Made at the first call, so a library that registers while the program starts finds the map
    // ready, whatever the order of start-up.
    static CellClasses registered = ownCellClasses();
    return registered;
}

// The pointer leads into the map and holds only until that name is removed or the map is reset, so
// callers must not keep it.
const MenuCellRegistry::CellClass* findCellClass(const std::string& className) {
    auto found = cellClasses().find(className);
    return found == cellClasses().end() ? nullptr : &found->second;
}

}  // namespace

void MenuCellRegistry::registerCellClass(const std::string& className, CellClass cellClass) {
    // An empty maker compares as false, which is what makes such a registration a removal;
    // removing an unknown name does nothing.
    if (cellClass.produceCell) {
        cellClasses()[className] = std::move(cellClass);
    } else {
        cellClasses().erase(className);
    }
}

// The maker is copied out first: a maker may register classes while it runs.
std::shared_ptr<SBCellBase> MenuCellRegistry::produceCell(const std::string& className) {
    const CellClass* found = findCellClass(className);
    if (!found) return nullptr;
    CellMaker maker = found->produceCell;
    return maker();
}

double MenuCellRegistry::cellHeightForItem(const std::string& className, const Value& item, const HVMenu* list,
                                           MenuCellScreen& menu) {
    const CellClass* found = findCellClass(className);
    if (!found) return 0;
    if (!found->heightForItem) return found->cellHeight;
    // Copied before the call, like the maker above: the function may change the registry while it
    // runs.
    HeightForItem height = found->heightForItem;
    return height(item, list, menu);
}

bool MenuCellRegistry::knows(const std::string& className) { return findCellClass(className) != nullptr; }

std::string MenuCellRegistry::classNameOrBase(const std::string& className) {
    return knows(className) ? className : SBCellBase::cellIdentifier();
}

// Also undoes replacements and removals of the library's own cells, not just added names.
void MenuCellRegistry::resetForTesting() { cellClasses() = ownCellClasses(); }

}  // namespace hv
