/*
 * Makes the help screen reachable by its class name through the registry's root makers, and
 * registers the interface files alongside it.
 */
#include "HelpScreens.h"

#include "BVHelp.h"
#include "HelpInterfaceFiles.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

void HelpScreens::registerAll() {
    ViewControllerRegistry::registerRootMaker("BVHelp", [](const std::string& title, const Value& command) {
        return std::make_shared<BVHelp>(title, command);
    });
    HelpInterfaceFiles::registerAll();
}

}  // namespace hv
