#pragma once

#include <memory>
#include <string>

#include "Platform/Foundation/HookSlot.h"

namespace hv {

class HVServer;
class ViewController;

// The screens the players page opens that other subsystems make: the
// player settings menu, the server settings screens and the help overlay.
// The layer that builds them installs one object at start-up; without it,
// or when it answers nullptr, the page opens nothing. Main thread only.
class MultiPlayerScreens : public Installable<MultiPlayerScreens> {
public:
    // The state key that holds "1.0" once the help overlay was seen.
    static constexpr const char* kHelpKey = "MultiPlayerHelp1";

    virtual ~MultiPlayerScreens() = default;
    // A menu of the tree's nodes under a title ("settingsPlayer").
    virtual std::shared_ptr<ViewController> menuWithNodes(const std::string& title, const std::string& nodes) = 0;
    // The settings of the current server, and of another server.
    virtual std::shared_ptr<ViewController> activeConfigMenu(HVServer& server) = 0;
    virtual std::shared_ptr<ViewController> otherConfigMenu(HVServer& server) = 0;
    virtual std::shared_ptr<ViewController> multiPlayerHelp() = 0;
};

}  // namespace hv
