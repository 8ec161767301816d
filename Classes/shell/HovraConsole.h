#pragma once

#include "Classes/server/HVServer.h"

namespace hv {

// Until the application has screens, it tells what it learns in plain log
// lines: the servers it knows, which one is current and when it is connected.
class HovraConsole : public ServerAnnounce {
public:
    HovraConsole();
    ~HovraConsole() override;
    HovraConsole(const HovraConsole&) = delete;
    HovraConsole& operator=(const HovraConsole&) = delete;

    void notifyServerAdded(const Notification& notification) override;
    void notifyServerChange(const Notification& notification) override;
    void notifyServerNameChanged(const Notification& notification) override;
    void notifyServerStreamConnected(const Notification& notification) override;
};

}  // namespace hv
