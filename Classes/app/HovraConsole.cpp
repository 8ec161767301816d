/*
 * Turns server events, player events and a repeating connection check into log lines. The
 * constructor sets up all three sources; follow() then adds observers on the current player and
 * swaps them when that player changes or goes. checkConnection keeps the last error it told in
 * lastError_, and a new stream connection clears it.
 */
#include "HovraConsole.h"

#include "Classes/server/HVNotificationStream.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// The player properties worth a line when they change.
constexpr const char* kFollowedKeys[] = {"name", "mode", "power", "volume", "mute", "currentTrack",
                                         "playlist_cur_index", "playlist_tracks", "shuffle", "repeat"};

// Names, ids and values come from the network: they are made safe for the log.
std::string describe(const HVServer* server) {
    return logSafe(server->name()) + " (" + logSafe(server->urlIdentity()) + ")";
}

// Only SwitchOff reads as "off"; every other value, even an unexpected one, reads as "on".
std::string onOff(int state) { return state == SwitchOff ? "off" : "on"; }

// A player named "Kitchen" with id "p1" and mode "play" gives "Kitchen [p1], play, power on".
// Without a name the id stands alone, without brackets.
std::string describe(const HVPlayer* player) {
    std::string id = logSafe(player->playerID());
    std::string text = player->name().empty() ? id : logSafe(player->name()) + " [" + id + "]";
    if (!player->mode().empty()) text += ", " + logSafe(player->mode());
    text += ", power " + onOff(player->power());
    return text;
}

// A track is reduced to its title and artist instead of being printed whole: "Rain" and "Trio"
// give "track Rain by Trio". A title that isn't a string gives "(none)".
std::string change(std::string_view key, const Value& value) {
    if (key == "currentTrack") {
        Value title = value.objectForKey("title");
        Value artist = value.objectForKey("artist");
        std::string text = title.isString() ? logSafe(title.str()) : "(none)";
        if (artist.isString()) text += " by " + logSafe(artist.str());
        return "track " + text;
    }
    if (key == "power" || key == "mute") return std::string(key) + " " + onOff(value.intValue());
    return std::string(key) + " " + logSafe(value.description());
}

bool anyServerConnected() {
    for (const auto& server : HVServer::allServers())
        if (server->notificationStream() && server->notificationStream()->isSubscribed()) return true;
    return false;
}

}  // namespace

// The timer's callback captures this. connectionCheck_ is the last member declared, so it is
// destroyed first, while lastError_ still exists.
HovraConsole::HovraConsole()
    : serverEvents_(HVServer::registerServerNotifier(
          this, HVServer::EventServerAdded | HVServer::EventCurrentServerChanged | HVServer::EventServerNameChanged |
                    HVServer::EventServerStreamConnected)),
      playerEvents_(HVPlayer::registerPlayerNotifier(this, PlayerEventChange | PlayerEventAdded | PlayerEventRemoved)),
      connectionCheck_(kConnectionCheckInterval, true, [this](Timer&) { checkConnection(); }, RunLoop::main()) {}

void HovraConsole::notifyServerAdded(const Notification& notification) {
    HVLog("Server: %s", describe(notification.objectAs<HVServer>()).c_str());
}

void HovraConsole::notifyServerChange(const Notification& notification) {
    // The new server travels in the user info. Without one, nothing is logged.
    auto server = notification.userInfo.objectForKey("newServer").objectAs<HVServer>();
    if (server) HVLog("Current server: %s", describe(server.get()).c_str());
}

void HovraConsole::notifyServerNameChanged(const Notification& notification) {
    HVLog("Server name: %s", describe(notification.objectAs<HVServer>()).c_str());
}

void HovraConsole::notifyServerStreamConnected(const Notification& notification) {
    HVLog("Connected: %s", describe(notification.objectAs<HVServer>()).c_str());
    // Forgetting the last error lets the same text be logged again if the connection is lost
    // later.
    lastError_.clear();
}

// A new player is announced before the server's report fills in its name
// and state: describe it once the report has been read.
void HovraConsole::announcePlayerAdded(HVPlayer* player) {
    std::string playerID = player->playerID();
    delayedCalls_.perform("describePlayer", Value(playerID), 0, [playerID] {
        // Only the id was captured, since the player may be gone when the delayed call runs; the
        // lookup then ends it quietly.
        HVPlayer* added = HVPlayer::findPlayer(playerID);
        if (!added) return;
        std::string where = added->server() ? " on " + logSafe(added->server()->name()) : " waiting for set-up";
        HVLog("Player: %s%s", describe(added).c_str(), where.c_str());
    });
}

void HovraConsole::announcePlayerRemoved(HVPlayer* player) {
    // The observers hold this raw pointer, so they must be dropped before the player goes away.
    if (player == followed_) follow(nullptr);
    HVLog("Player gone: %s", describe(player).c_str());
}

void HovraConsole::announcePlayerChange(HVPlayer* player) {
    follow(player);
    if (player) HVLog("Current player: %s", describe(player).c_str());
}

void HovraConsole::follow(HVPlayer* player) {
    // The old player's registrations go first, so observers of two players are never kept
    // together. A null player stops here with nothing followed.
    followedKeys_.clear();
    followed_ = player;
    if (!player) return;
    for (const char* key : kFollowedKeys) {
        followedKeys_.push_back(
            player->addObserver(key, this, [player](std::string_view changed, const Value&, const Value& now) {
                HVLog("%s: %s", logSafe(player->name()).c_str(), change(changed, now).c_str());
            }));
    }
}

// While no server is connected, say once what is missing, and again when
// that changes.
void HovraConsole::checkConnection() {
    if (anyServerConnected()) return;
    // The error is evaluated anew before currentError is read.
    HVServer::evaluateConnectionError();
    Value text = HVServer::currentError();
    std::string error = text.isString() ? text.string() : "";
    // The check repeats every 15 seconds, so an unchanged error would otherwise fill the log.
    if (error.empty() || error == lastError_) return;
    lastError_ = error;
    // Logs one line per line of the error. For "ab\ncd" the passes start at 0 and 3; the next
    // start, 6, is beyond the size of 5 and ends the loop.
    for (size_t start = 0; start <= error.size();) {
        size_t end = error.find('\n', start);
        if (end == std::string::npos) end = error.size();
        HVLog("Not connected: %s", error.substr(start, end - start).c_str());
        start = end + 1;
    }
}

}  // namespace hv
