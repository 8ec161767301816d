#include "BVMenuPad.h"

namespace hv {

namespace {

bool holdsSetupWindow(const Value& windowFields) {
    return bool(windowFields.objectForKey("setupWindow"));
}

}  // namespace

BVMenuPad::BVMenuPad(std::string title, Value command, Value windowFields, Value menuId, int sortOrder)
    : title_(std::move(title)),
      command_(std::move(command)),
      windowFields_(std::move(windowFields)),
      menuId_(std::move(menuId)),
      sortOrder_(sortOrder),
      isModal_(holdsSetupWindow(windowFields_)) {}

std::shared_ptr<BVMenuPad> BVMenuPad::initWithTitle(const std::string& title, const Value& command,
                                                    const Value& windowFields, const Value& menuId, int sortOrder) {
    if (!command.objectForKey("cmd").isArray()) return nullptr;
    std::shared_ptr<BVMenuPad> screen(new BVMenuPad(title, command, windowFields, menuId, sortOrder));
    return screen;
}

std::shared_ptr<BVMenuPad> BVMenuPad::initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window) {
    auto screen = initWithTitle(window.title, window.query, Value(), window.menuId, window.sortOrder);
    if (!screen) return nullptr;
    screen->setIsModal(true);
    screen->addCustomItems(window.customItems);
    return screen;
}

void BVMenuPad::addCustomItems(const Value& items) {
    customItems_ = items.isArray() && items.count() > 0 ? items : Value();
}

}  // namespace hv
