#pragma once

#include <string>

#include "Classes/server/LocalPlayerControl.h"

namespace hv {

// The device's own player of the current server (one for the whole run).
// The rest of the system reaches it only through these operations; it
// posts "PLAYERCONNECTED" and "PLAYERDISCONNECTED". Main thread only.
class SqueezeController : public LocalPlayerControl {
public:
    static SqueezeController& sharedSqueezeController();
    // Makes the shared controller the server model's local player (start-up).
    static void installAsLocalPlayer();

    bool initSingleton(const std::string& serverAddress, bool isLossless) override;
    void disconnect() override;
    bool isPlaying() const override { return playing_; }
    bool connected() const override { return connected_; }
    const std::string& serverAddress() const { return serverAddress_; }

private:
    SqueezeController() = default;

    std::string serverAddress_;
    bool lossless_ = false;
    bool connected_ = false;
    bool playing_ = false;
};

}  // namespace hv
