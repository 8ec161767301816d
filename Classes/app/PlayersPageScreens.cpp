/*
 * Gives the players page its screens on demand: each override is a single call into the menu,
 * server configuration or tutorial code, and the object keeps no state of its own.
 */
#include "PlayersPageScreens.h"

#include "Classes/browse/BVMenuPad.h"
#include "Classes/settings/HVServerConfig.h"
#include "Classes/tutorials/HVHBase.h"
#include "Classes/tutorials/Tutorials.h"

namespace hv {

Registration PlayersPageScreens::installShared() {
    // Allocated once and never deleted, so the pointer handed to install stays valid even during
    // static destruction at exit.
    static PlayersPageScreens* screens = new PlayersPageScreens;
    return install(screens);
}

std::shared_ptr<ViewController> PlayersPageScreens::menuWithNodes(const std::string& title, const std::string& nodes) {
    return BVMenu::initWithNodeTitle<BVMenuPad>(title, Value(nodes), Value());
}

std::shared_ptr<ViewController> PlayersPageScreens::activeConfigMenu(HVServer& server) {
    return HVServerConfig::configMenuForServer(server);
}

std::shared_ptr<ViewController> PlayersPageScreens::otherConfigMenu(HVServer& server) {
    return HVServerConfig::configMenuForServer(server);
}

std::shared_ptr<ViewController> PlayersPageScreens::multiPlayerHelp() { return Tutorials::make(Tutorial::Players); }

}  // namespace hv
