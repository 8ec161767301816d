#pragma once

#include <string>

namespace hv {

// What the server model asks of the device's own player. The player lives in
// a layer above the server model; it installs itself at start-up with
// HVPlayer::setLocalPlayer. Main thread only.
class LocalPlayerControl {
public:
    virtual ~LocalPlayerControl() = default;

    // Starts (or restarts) the player against the server at that address,
    // announcing lossless formats or not, and ends its earlier connection
    // itself. False when no player can start.
    virtual bool initSingleton(const std::string& serverAddress, bool isLossless) = 0;
    virtual void disconnect() = 0;
    virtual bool isPlaying() const = 0;
    virtual bool connected() const = 0;
    // The address of the server the player went to when the one it was
    // started on handed it over, while it is there or on its way; "" while
    // it is with the server it was started on. The player then belongs to
    // that server, and the server model leaves it there.
    virtual std::string movedToAddress() const { return {}; }
    // The connection may have died unseen (the computer slept): the player
    // finds out soon, and leaves a dead one as one the server closed.
    virtual void checkConnection() {}
};

}  // namespace hv
