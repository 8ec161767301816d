#pragma once

#include <string>

namespace hv {

// The device's own player of the current server (one for the whole run).
// The rest of the system reaches it only through these operations; it
// posts "PLAYERCONNECTED" and "PLAYERDISCONNECTED".
class SqueezeController {
public:
    static SqueezeController& sharedSqueezeController();

    // Starts (or restarts) the player against the server at that address,
    // announcing lossless formats or not. False when no player can start.
    bool initSingleton(const std::string& serverAddress, bool isLossless);
    void disconnect();
    bool isPlaying() const { return playing_; }
    bool connected() const { return connected_; }
    const std::string& serverAddress() const { return serverAddress_; }

private:
    SqueezeController() = default;

    std::string serverAddress_;
    bool lossless_ = false;
    bool connected_ = false;
    bool playing_ = false;
};

}  // namespace hv
