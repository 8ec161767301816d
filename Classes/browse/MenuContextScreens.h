#pragma once

#include <memory>

#include "Classes/tablescreen/ContextMenuScreens.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

// The context-menu screens the list screens open, made as BVContextMenu.
// Main thread only.
class MenuContextScreens : public ContextMenuScreens {
public:
    // Installs the one instance; the registration takes it away again.
    [[nodiscard]] static Registration installShared();

    std::shared_ptr<ViewController> initMenuWithTitle(const Value& title, const Value& itemType,
                                                      const Value& item) override;
    std::shared_ptr<ViewController> initLegacyMenuWithTitle(const Value& title, const Value& itemTitle,
                                                            const Value& item) override;
    std::shared_ptr<ViewController> initGeneratedMenuWithTitle(const Value& title, const Value& itemTitle,
                                                               const Value& item) override;
    std::shared_ptr<ViewController> initWithTitleAndCommand(const Value& title, const Value& itemTitle,
                                                            const Value& command, const Value& windowFields) override;
    void addCustomItems(ViewController& menu, const Value& items) override;
};

}  // namespace hv
