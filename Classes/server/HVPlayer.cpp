#include "HVPlayer.h"

#include <algorithm>

#include "Classes/localplayer/SqueezeController.h"

namespace hv {

namespace {

std::vector<std::unique_ptr<HVPlayer>>& registry() {
    static std::vector<std::unique_ptr<HVPlayer>> players;
    return players;
}

SqueezeController*& localController() {
    static SqueezeController* controller = nullptr;
    return controller;
}

HVPlayer*& current() {
    static HVPlayer* player = nullptr;
    return player;
}

}  // namespace

HVPlayer* HVPlayer::HVPlayerWithID(const std::string& playerID, HVServer* server) {
    if (HVPlayer* known = findPlayer(playerID)) return known;
    registry().push_back(std::unique_ptr<HVPlayer>(new HVPlayer(playerID, server)));
    return registry().back().get();
}

HVPlayer* HVPlayer::findPlayer(const std::string& playerID) {
    for (const auto& player : registry())
        if (player->playerID() == playerID) return player.get();
    return nullptr;
}

const std::vector<std::unique_ptr<HVPlayer>>& HVPlayer::allPlayers() { return registry(); }

std::vector<HVPlayer*> HVPlayer::playersForServer(const HVServer* server) {
    std::vector<HVPlayer*> players;
    for (const auto& player : registry())
        if (player->server() == server) players.push_back(player.get());
    return players;
}

HVPlayer* HVPlayer::currentPlayer() { return current(); }

void HVPlayer::setCurrentPlayer(HVPlayer* player) { current() = player; }

SqueezeController* HVPlayer::localAudioController() { return localController(); }

SqueezeController* HVPlayer::initLocalAudioWithIPString(const std::string& address, bool lossless) {
    SqueezeController*& controller = localController();
    if (!controller) {
        controller = &SqueezeController::sharedSqueezeController();
        controller->disconnect();
    }
    return controller->initSingleton(address, lossless) ? controller : nullptr;
}

void HVPlayer::removeFromPlayers() {
    auto& players = registry();
    auto it = std::find_if(players.begin(), players.end(), [&](const auto& entry) { return entry.get() == this; });
    if (it == players.end()) return;
    if (current() == this) current() = nullptr;
    std::unique_ptr<HVPlayer> keep = std::move(*it);
    players.erase(it);
}

}  // namespace hv
