#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

class HVMenu;
class MenuCellScreen;

// What a menu-item cell worked out from the row it drew last: worked out
// again at every draw. The list and the screen are watched, not owned: a
// cell outliving its screen reaches nothing.
class SBCElementContainer {
public:
    // The item's "radio" value: a non-zero one shows a check mark.
    Value radio;
    // "do", "go", "none" or nil.
    Value action;
    // The first element of a non-empty "item_loop".
    Value loopItem;
    // The row's image source (a string, a number or an image object); once
    // looked up, the absolute link asked for.
    Value imagePath;
    // The row's item; the cell writes "weblink", "style" and "executeURL"
    // into it.
    Value dataset;
    // The window fields that apply to the row (a dictionary) or nil.
    Value windowFields;
    // The playable link of the row, when the item carries one.
    std::string executeURL;
    std::weak_ptr<HVMenu> list;
    std::weak_ptr<MenuCellScreen> menu;
};

}  // namespace hv
