#pragma once

#include "Classes/nowplaying/MultiPlayerScreens.h"
#include "Platform/Foundation/Registration.h"

namespace hv {

// What the players page opens of the screens above it: the player
// settings as a menu of the tree's nodes, a server's configuration screen
// (for the online account service none: its set-up window opens instead),
// and its tutorial (HVHMultiPlayer). Main thread only.
class PlayersPageScreens : public MultiPlayerScreens {
public:
    // Installs the one shared object as the players page's hook.
    [[nodiscard]] static Registration installShared();

    std::shared_ptr<ViewController> menuWithNodes(const std::string& title, const std::string& nodes) override;
    std::shared_ptr<ViewController> activeConfigMenu(HVServer& server) override;
    std::shared_ptr<ViewController> otherConfigMenu(HVServer& server) override;
    std::shared_ptr<ViewController> multiPlayerHelp() override;
};

}  // namespace hv
