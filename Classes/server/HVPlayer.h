#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Observable.h"

namespace hv {

class HVServer;
class SqueezeController;

// The model of one music player, and at class level the registry of all
// known players, keyed by player id (six lower-case hexadecimal pairs joined
// by colons). The registry owns the players; a player's server is not owned.
// Main thread only.
class HVPlayer : public Observable {
public:
    // The registered player of that id, or a new one for that server.
    static HVPlayer* HVPlayerWithID(const std::string& playerID, HVServer* server);
    static HVPlayer* findPlayer(const std::string& playerID);
    static const std::vector<std::unique_ptr<HVPlayer>>& allPlayers();
    // The players of that server, in registry order; nullptr selects the
    // receivers that wait for set-up.
    static std::vector<HVPlayer*> playersForServer(const HVServer* server);
    static HVPlayer* currentPlayer();
    static void setCurrentPlayer(HVPlayer* player);

    // The local player once it was started, else nullptr.
    static SqueezeController* localAudioController();
    // Starts the local player against the server at that address; nullptr
    // when it cannot start.
    static SqueezeController* initLocalAudioWithIPString(const std::string& address, bool lossless);

    const std::string& playerID() const { return playerID_; }
    HVServer* server() const { return server_; }
    void setServer(HVServer* server) { server_ = server; }
    void removeFromPlayers();

private:
    HVPlayer(std::string playerID, HVServer* server) : playerID_(std::move(playerID)), server_(server) {}

    std::string playerID_;
    HVServer* server_;
};

}  // namespace hv
