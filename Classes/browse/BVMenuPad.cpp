#include "BVMenuPad.h"

namespace hv {

namespace {

BVMenuPad::CreationObserver& creationObserver() {
    static BVMenuPad::CreationObserver observer;
    return observer;
}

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
    if (const CreationObserver& observer = creationObserver()) observer(screen);
    return screen;
}

std::shared_ptr<BVMenuPad> BVMenuPad::initWithSetupWindow(const HVSqueezeNetwork::SetupWindow& window) {
    auto screen = initWithTitle(window.title, window.query, Value(), window.menuId, window.sortOrder);
    if (!screen) return nullptr;
    screen->setIsModal(true);
    screen->addCustomItems(window.customItems);
    return screen;
}

void BVMenuPad::setCreationObserver(CreationObserver observer) { creationObserver() = std::move(observer); }

void BVMenuPad::addCustomItems(const Value& items) {
    customItems_ = items.isArray() && items.count() > 0 ? items : Value();
}

}  // namespace hv
