#pragma once

#include <string>

#include "Classes/app/Hovra4iPadAppDelegate.h"

namespace hv {

// The running delegate without the probes that would look beyond this machine.
class LocalDelegate : public Hovra4iPadAppDelegate {
public:
    ~LocalDelegate() override { waitForThreads(); }

protected:
    void restoreLastServer(const std::string&) override {}
    std::string reachSCThread(const std::string&) override { return {}; }
    void reachSNThread() override {}
    void addDiscovery() override {}
};

}  // namespace hv
