#include "Tutorials.h"

#include "Classes/shell/state/AppState.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Classes/shell/views/HVUINoTabBarController.h"
#include "HVHPadMain.h"
#include "TutorialInterfaceFiles.h"

namespace hv {

std::shared_ptr<HVHBase> Tutorials::make(Tutorial which) {
    if (which != Tutorial::MainScreen) return nullptr;
    TutorialInterfaceFiles::registerAll();
    return std::make_shared<HVHPadMain>();
}

std::shared_ptr<HVHBase> Tutorials::present(Tutorial which) {
    SharedScreens* shared = SharedScreens::installed();
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    return tabs ? present(which, *tabs) : nullptr;
}

std::shared_ptr<HVHBase> Tutorials::present(Tutorial which, ViewController& presenter) {
    std::shared_ptr<HVHBase> tutorial = make(which);
    if (!tutorial) return nullptr;
    tutorial->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter.presentModalViewController(tutorial, true);
    return tutorial;
}

bool Tutorials::wasShown(Tutorial which) {
    if (which != Tutorial::MainScreen) return false;
    return HVHPadMain::wasShown();
}

std::vector<Registration> Tutorials::installHooks() { return {}; }

}  // namespace hv
