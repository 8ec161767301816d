#pragma once

#include <memory>

#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class ViewController;

// Where the list screens get their context-menu screens: the server's menu
// for an item, the legacy menu of a server without context menus, the
// program's own Play / Play next / Add to end menu, and a menu loaded from
// a command (the track information). The menu screens install themselves at
// start-up; until then no context menu opens. Main thread only.
class ContextMenuScreens : public Installable<ContextMenuScreens> {
public:
    virtual ~ContextMenuScreens() = default;
    virtual std::shared_ptr<ViewController> initMenuWithTitle(const Value& title, const Value& itemType,
                                                              const Value& item) = 0;
    virtual std::shared_ptr<ViewController> initLegacyMenuWithTitle(const Value& title, const Value& itemTitle,
                                                                    const Value& item) = 0;
    virtual std::shared_ptr<ViewController> initGeneratedMenuWithTitle(const Value& title, const Value& itemTitle,
                                                                       const Value& item) = 0;
    virtual std::shared_ptr<ViewController> initWithTitleAndCommand(const Value& title, const Value& itemTitle,
                                                                    const Value& command,
                                                                    const Value& windowFields) = 0;
    // Rows of the caller's own at the top of the menu.
    virtual void addCustomItems(ViewController& menu, const Value& items) = 0;
};

}  // namespace hv
