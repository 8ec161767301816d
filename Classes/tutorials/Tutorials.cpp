/*
 * Turns a Tutorial value into the matching controller and puts it on screen. The two present
 * methods end in make, which registers the interface files before it constructs anything, and the
 * context help hook goes through make as well. Whether a tutorial was shown is read from AppState
 * under the controller's own help key; presenting here neither checks nor sets that mark.
 */
#include "Tutorials.h"

#include "Classes/appstate/AppState.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Classes/tablescreen/BVBase.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "HVHContext.h"
#include "HVHMode.h"
#include "HVHMultiPlayer.h"
#include "HVHNowPlaying.h"
#include "HVHPadMain.h"
#include "TutorialInterfaceFiles.h"

namespace hv {

namespace {

const char* tutorialHelpKey(Tutorial which) {
    switch (which) {
        case Tutorial::NowPlaying: return HVHNowPlaying::kHelpKey;
        case Tutorial::Context: return HVHContext::kHelpKey;
        case Tutorial::Mode: return HVHMode::kHelpKey;
        case Tutorial::Players: return HVHMultiPlayer::kHelpKey;
        case Tutorial::MainScreen: return HVHPadMain::kHelpKey;
    }
    // Each named case returns above, so only a value outside the enumeration gets the base class's
    // key.
    return HVHBase::kHelpKey;
}

}  // namespace

std::shared_ptr<HVHBase> Tutorials::make(Tutorial which) {
    // Has to come before the construction, since a tutorial loads its interface file by name;
    // repeating it on each call costs nothing, as only the first registers.
    TutorialInterfaceFiles::registerAll();
    switch (which) {
        case Tutorial::NowPlaying: return std::make_shared<HVHNowPlaying>();
        case Tutorial::Context: return std::make_shared<HVHContext>();
        case Tutorial::Mode: return std::make_shared<HVHMode>();
        case Tutorial::Players: return std::make_shared<HVHMultiPlayer>();
        case Tutorial::MainScreen: return std::make_shared<HVHPadMain>();
    }
    return nullptr;
}

std::shared_ptr<HVHBase> Tutorials::present(Tutorial which) {
    SharedScreens* shared = SharedScreens::installed();
    // Without installed screens or a tab controller nothing is made, and the caller gets nullptr.
    HVUINoTabBarController* tabs = shared ? shared->tabBarController() : nullptr;
    return tabs ? present(which, *tabs) : nullptr;
}

std::shared_ptr<HVHBase> Tutorials::present(Tutorial which, ViewController& presenter) {
    std::shared_ptr<HVHBase> tutorial = make(which);
    tutorial->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter.presentModalViewController(tutorial, true);
    return tutorial;
}

bool Tutorials::wasShown(Tutorial which) {
    Value mark = AppState::get(tutorialHelpKey(which));
    // Only the string "1.0" counts: a missing mark, the number 1.0 or the string "1" all read as
    // not shown.
    return mark.isString() && mark.stringValue() == "1.0";
}

std::vector<Registration> Tutorials::installHooks() {
    std::vector<Registration> hooks;
    // The hook holds a function rather than a tutorial, so nothing is built or registered until it
    // is called, and each call yields a new controller.
    hooks.push_back(BVBase::setContextHelp({HVHContext::kHelpKey, [] { return make(Tutorial::Context); }}));
    return hooks;
}

}  // namespace hv
