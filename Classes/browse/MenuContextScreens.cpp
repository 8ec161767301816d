/*
 * Answers the list screens' requests for context menus by passing them to BVContextMenu's init
 * functions. Item titles arrive as Values and are turned into text by MenuValues on the way, while
 * titles, items and commands pass through unchanged. The object holds no state of its own.
 */
#include "MenuContextScreens.h"

#include "BVContextMenu.h"
#include "MenuValues.h"

namespace hv {

// The instance is made on the first call and never deleted, so it outlives any registration, and a
// repeated call installs the same one.
Registration MenuContextScreens::installShared() {
    static MenuContextScreens* screens = new MenuContextScreens;
    return install(screens);
}

std::shared_ptr<ViewController> MenuContextScreens::initMenuWithTitle(const Value& title, const Value& itemType,
                                                                      const Value& item) {
    return BVContextMenu::initMenuWithTitle(title, itemType, item);
}

std::shared_ptr<ViewController> MenuContextScreens::initLegacyMenuWithTitle(const Value& title,
                                                                            const Value& itemTitle,
                                                                            const Value& item) {
    return BVContextMenu::initLegacyMenuWithTitle(title, MenuValues::text(itemTitle), item);
}

std::shared_ptr<ViewController> MenuContextScreens::initGeneratedMenuWithTitle(const Value& title,
                                                                               const Value& itemTitle,
                                                                               const Value& item) {
    return BVContextMenu::initGeneratedMenuWithTitle(title, MenuValues::text(itemTitle), item);
}

std::shared_ptr<ViewController> MenuContextScreens::initWithTitleAndCommand(const Value& title,
                                                                            const Value& itemTitle,
                                                                            const Value& command,
                                                                            const Value& windowFields) {
    // The last argument has no counterpart in this interface, so an empty Value fills it.
    return BVContextMenu::initWithTitle(title, MenuValues::text(itemTitle), command, windowFields, Value());
}

void MenuContextScreens::addCustomItems(ViewController& menu, const Value& items) {
    // A controller that isn't a BVMenu is left as it is and the items are dropped.
    if (auto* screen = dynamic_cast<BVMenu*>(&menu)) screen->addCustomItems(items);
}

}  // namespace hv
