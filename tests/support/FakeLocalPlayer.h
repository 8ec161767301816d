#pragma once

#include <string>
#include <vector>

#include "Classes/server/LocalPlayerControl.h"

namespace hv {

// The device's own player as the server model sees it: whether it plays
// and whether it is connected are the test's to say.
class FakeLocalPlayer : public LocalPlayerControl {
public:
    bool initSingleton(const std::string& serverAddress, bool) override {
        startedAt.push_back(serverAddress);
        return true;
    }
    void disconnect() override {}
    bool isPlaying() const override { return playing; }
    bool connected() const override { return isConnected; }
    void checkConnection() override { ++checks; }
    bool playing = false;
    bool isConnected = true;
    // How many times it was asked to check its connection.
    int checks = 0;
    // The server address of each start, in order.
    std::vector<std::string> startedAt;
};

}  // namespace hv
