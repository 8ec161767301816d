#include "SharingScreens.h"

#include "HVShareMailComposer.h"
#include "Platform/UI/ViewControllerRegistry.h"

namespace hv {

void SharingScreens::registerAll() {
    ViewControllerRegistry::registerDataMaker(
        "HVShareMailComposer", [](const Value& item) { return HVShareMailComposer::initWithData(item); });
}

std::vector<Registration> SharingScreens::installHooks() { return {}; }

}  // namespace hv
