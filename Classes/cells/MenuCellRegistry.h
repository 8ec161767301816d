#pragma once

#include <functional>
#include <memory>
#include <string>

namespace hv {

class HVMenu;
class MenuCellScreen;
class SBCellBase;
class Value;

// Menu-item cells by class name, as the menu screens choose them: this
// library's cells ("SBCellBase", "SBCellDual", "SBCellImage",
// "SBCellSmallImage", "SBSpecialCell", "SBCellCovers", the control rows
// "SBCellInput", "SBCellSelection", "SBCellSlider", "SBCellSwitch", the
// text row "SBCellVar" and the album cells "AVCellList", "AVCellCovers")
// are known from the start, others register as their
// libraries start. A name not registered makes nothing; the screens draw
// such rows with "SBCellBase" (classNameOrBase). Registering a name again
// replaces its class; registering an empty maker removes it. Main thread
// only.
class MenuCellRegistry {
public:
    using CellMaker = std::function<std::shared_ptr<SBCellBase>()>;
    // The row height for the item; empty: the class height of a made cell.
    using HeightForItem = std::function<double(const Value& item, const HVMenu* list, MenuCellScreen& menu)>;
    struct CellClass {
        CellMaker produceCell;
        double cellHeight = 0;
        HeightForItem heightForItem;
    };

    static void registerCellClass(const std::string& className, CellClass cellClass);
    // A new cell of the class (its identifier the class name); nullptr for
    // a name not registered.
    static std::shared_ptr<SBCellBase> produceCell(const std::string& className);
    // The class's row height for the item; 0 for a name not registered.
    static double cellHeightForItem(const std::string& className, const Value& item, const HVMenu* list,
                                    MenuCellScreen& menu);
    static bool knows(const std::string& className);
    // The name when registered, else "SBCellBase".
    static std::string classNameOrBase(const std::string& className);
    // Back to this library's cells only.
    static void resetForTesting();
};

}  // namespace hv
