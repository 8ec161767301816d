/*
 * Makes the settings screens available by class name and connects party mode to the menus. Each
 * registered maker builds a new screen from the title and command it receives. The hook
 * registrations go to the caller, who owns them.
 */
#include "SettingsScreens.h"

#include "BVSPlaybackSettings.h"
#include "Classes/library/HVMenu.h"
#include "Classes/appstate/BVSPartyMode.h"
#include "GeneralSettingsScreen.h"
#include "PartyModeScreen.h"
#include "Platform/UI/ViewControllerRegistry.h"
#include "SettingsInterfaceFiles.h"

namespace hv {

namespace {

// Screen needs a constructor taking a title and a command.
template <class Screen>
void registerSettingsScreen(const char* className) {
    ViewControllerRegistry::registerRootMaker(className, [](const std::string& title, const Value& command) {
        return std::make_shared<Screen>(title, command);
    });
}

}  // namespace

void SettingsScreens::registerAll() {
    registerSettingsScreen<GeneralSettingsScreen>("BVSettings");
    registerSettingsScreen<PartyModeScreen>("BVSPartyMode");
    registerSettingsScreen<BVSPlaybackSettings>("BVSPlaybackSettings");
    SettingsInterfaceFiles::registerAll();
}

std::vector<Registration> SettingsScreens::installHooks() {
    std::vector<Registration> hooks;
    // The menus are asked for whenever the hook runs, not copied at installation.
    hooks.push_back(BVSPartyMode::setKnownMenusHook([] { return HVMenu::allMenus(); }));
    return hooks;
}

}  // namespace hv
