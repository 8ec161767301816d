#include "TutorialInterfaceFiles.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/InterfaceFile.h"
#include "Platform/UI/InterfaceFileOwner.h"
#include "Platform/UI/Label.h"

namespace hv {

namespace {

// The tutorial's introduction and its exit control (the owner titles both).
std::shared_ptr<View> mainTutorial(InterfaceFileOwner& owner) {
    auto view = std::make_shared<View>(Rect{0, 0, 540, 620});
    auto intro = std::make_shared<Label>(Rect{30, 120, 480, 240});
    intro->setTag(TutorialInterfaceFiles::kIntroTag);
    intro->setTextAlignment(TextAlignment::Center);
    intro->setNumberOfLines(0);
    view->addSubview(intro);
    auto exit = std::make_shared<Button>(Rect{20, 560, 140, 40}, ButtonType::RoundedRect);
    exit->setTag(TutorialInterfaceFiles::kExitTag);
    if (auto action = owner.actionNamed("dismissMe")) exit->addTarget(&owner, action, TouchUpInside);
    view->addSubview(exit);
    owner.connectOutlet("view", view);
    return view;
}

}  // namespace

void TutorialInterfaceFiles::registerAll() {
    static const bool registered = [] {
        InterfaceFile::registerBuilder("HVHPadMain", mainTutorial);
        return true;
    }();
    (void)registered;
}

}  // namespace hv
