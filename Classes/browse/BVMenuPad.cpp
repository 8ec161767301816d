#include "BVMenuPad.h"

namespace hv {

std::shared_ptr<BVMenuPad> BVMenuPad::initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window) {
    if (!window.query["cmd"].isArray()) return nullptr;
    auto screen = initWithTitle<BVMenuPad>(window.title, window.query, Value(), window.menuId, window.sortOrder);
    screen->setIsModal(true);
    screen->addCustomItems(window.customItems);
    return screen;
}

}  // namespace hv
