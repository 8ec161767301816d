#include "PlayersPageScreens.h"

#include "Classes/browse/BVMenuPad.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/settings/HVServerConfig.h"
#include "Classes/tutorials/HVHBase.h"
#include "Classes/tutorials/Tutorials.h"

namespace hv {

namespace {

// The account service has no settings screen: asked for one, it asks the
// user to register the device with it instead.
std::shared_ptr<ViewController> configMenu(HVServer& server) {
    if (auto* service = dynamic_cast<HVSqueezeNetwork*>(&server)) {
        service->activeConfigMenu();
        return nullptr;
    }
    return HVServerConfig::configMenuForServer(server);
}

}  // namespace

Registration PlayersPageScreens::installShared() {
    static PlayersPageScreens* screens = new PlayersPageScreens;
    return install(screens);
}

std::shared_ptr<ViewController> PlayersPageScreens::menuWithNodes(const std::string& title, const std::string& nodes) {
    return BVMenu::initWithNodeTitle<BVMenuPad>(title, Value(nodes), Value());
}

std::shared_ptr<ViewController> PlayersPageScreens::activeConfigMenu(HVServer& server) { return configMenu(server); }

std::shared_ptr<ViewController> PlayersPageScreens::otherConfigMenu(HVServer& server) { return configMenu(server); }

std::shared_ptr<ViewController> PlayersPageScreens::multiPlayerHelp() { return Tutorials::make(Tutorial::Players); }

}  // namespace hv
