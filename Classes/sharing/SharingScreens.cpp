#include "SharingScreens.h"

#include "HVBookmarkSelector.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

void SharingScreens::registerAll() {
    ViewControllerRegistry::registerRootMaker("HVBookmarkSelector", [](const std::string& title, const Value& command) {
        return std::make_shared<HVBookmarkSelector>(title, command);
    });
}

std::vector<Registration> SharingScreens::installHooks() { return {}; }

}  // namespace hv
