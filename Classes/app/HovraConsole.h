#pragma once

#include <string>
#include <vector>

#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Platform/Foundation/DelayedCalls.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/Timer.h"

namespace hv {

// Until the application has screens, it tells what it learns in plain log
// lines: the servers it knows and which one is current, the players with
// their names and states, each change of the current player, and, while no
// server is connected, what is missing. Main thread only.
class HovraConsole : public ServerAnnounce, public PlayerAnnounce {
public:
    // Checks the connection this often while no server is connected.
    static constexpr TimeInterval kConnectionCheckInterval = 15.0;

    HovraConsole();
    HovraConsole(const HovraConsole&) = delete;
    HovraConsole& operator=(const HovraConsole&) = delete;

    void notifyServerAdded(const Notification& notification) override;
    void notifyServerChange(const Notification& notification) override;
    void notifyServerNameChanged(const Notification& notification) override;
    void notifyServerStreamConnected(const Notification& notification) override;

    void announcePlayerChange(HVPlayer* player) override;
    void announcePlayerAdded(HVPlayer* player) override;
    void announcePlayerRemoved(HVPlayer* player) override;

private:
    void follow(HVPlayer* player);
    void checkConnection();

    HVPlayer* followed_ = nullptr;
    std::vector<Registration> followedKeys_;
    std::string lastError_;
    Registration serverEvents_;
    Registration playerEvents_;
    DelayedCalls delayedCalls_{RunLoop::main()};
    Timer connectionCheck_;
};

}  // namespace hv
