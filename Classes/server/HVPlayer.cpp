#include "Classes/server/HVPlayer.h"
#include "Classes/values/SharedNames.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "Classes/appstate/OwnMenuEntries.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotifierList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextCase.h"

namespace hv {

namespace {

// A player not reported for this long is gone.
constexpr TimeInterval kForgetAfter = 120.0;

// UDAP device ids and the models they stand for; the empty slots name none.
const char* const kUdapModels[] = {
    "", "", "squeezebox", "softsqueeze", "squeezebox2", "transporter", "softsqueeze3",
    "receiver", "squeezeslave", "controller", "boom", "softboom", "squeezeplay"};
// UDAP type names that are models as they stand.
const char* const kUdapTypeModels[] = {"fab4", "baby"};

// The names the device's own player reports before anyone named it.
const char* const kDefaultLocalNames[] = {"squeezeplay", "squeezepod", "squeezecast"};

struct ClassState {
    std::vector<std::shared_ptr<HVPlayer>> registry;
    std::shared_ptr<HVPlayer> current;
    NotifierList<PlayerAnnounce> listeners;
    LocalPlayerControl* localController = nullptr;
};

// Never destroyed: players going away at exit would reach into the server
// registry, which may be gone by then.
ClassState& state() {
    static ClassState* shared = new ClassState;
    return *shared;
}

bool hasDefaultLocalName(const std::string& name) {
    std::string lower = lowercased(name);
    return std::any_of(std::begin(kDefaultLocalNames), std::end(kDefaultLocalNames),
                       [&](const char* prefix) { return lower.rfind(prefix, 0) == 0; });
}

// The device's name: its host name; "" when it cannot be read.
std::string deviceName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

// Whether the server is in the local network.
bool isOnSubnet(HVServer* server) { return server && HVServerDiscoverer::isOnSubnet(server->url()); }

bool isCurrentServer(const HVServer* server) { return server && server == HVServer::currentServer(); }

// The model of a UDAP discovery reply: its type when that names a model,
// else the model of its hexadecimal device id; "" when neither does.
std::string udapModel(const Value& fields) {
    Value type = stringForKey(fields, "type");
    for (const char* model : kUdapTypeModels)
        if (type && type.string() == model) return model;
    Value deviceId = stringForKey(fields, "device_id");
    if (!deviceId) return "";
    std::string hex = "0x" + deviceId.string();
    unsigned long index = std::strtoul(hex.c_str(), nullptr, 16);
    return index < std::size(kUdapModels) ? kUdapModels[index] : "";
}

}  // namespace

// ---- life ----

HVPlayer::HVPlayer(std::string playerID, bool myself)
    : playerID_(std::move(playerID)), lastSeen_(Clock::shared().date()), myself_(myself) {}

// What the player registered goes with its members (observations, delayed
// calls); pushes and results still on their way find their selectors' target
// gone. What is left are the class tables that point at it.
HVPlayer::~HVPlayer() {
    cancelCommands();
    HVJSONRPCRequest::cancelGarbage(this);
    if (syncedPlaylist_) syncedPlaylist_->removePlayer(this);
}

// ---- registry ----

HVPlayer* HVPlayer::HVPlayerWithID(const std::string& playerID, HVServer* server) {
    // A report without an id names no player.
    if (playerID.empty()) return nullptr;
    HVPlayer* known = findPlayer(playerID);
    bool myself = playerID == DeviceIdentity::MAC();
    // The device's own player is where it plays: a report of it by another
    // server is out of date.
    if (myself && !localPlayerPlaysFor(server)) return known;
    // Handed from the current server to another, it leaves the current one
    // as any player handed on does, and joins the other anew.
    if (myself && known && known->server() != server && isCurrentServer(known->server())) {
        known->removeFromPlayers();
        known = nullptr;
    }
    if (!known) {
        std::shared_ptr<HVPlayer> player(new HVPlayer(playerID, myself));
        player->setServer(server);
        state().registry.push_back(player);
        player->serverEvents_ = HVServer::registerServerNotifier(player.get(), HVServer::EventServerStreamConnected);
        player->launchNotifications(PlayerEventAdded);
        if (isCurrentServer(server)) {
            player->executeShowupCmds();
            if (myself) {
                player->setUseLossless(server->useLossless());
                player->setBitrateLimit();
                HVPlayer* local = player.get();
                local->settingObserver_ = NotificationCenter::defaultCenter().addObserver(
                    local, kSettingChangedNotification, nullptr, [local](const Notification& n) { local->hvSettingChanged(n); });
            }
        }
        return player.get();
    }
    // A player of the current server stays there; others follow the server
    // that reports them, unless that would take a player of the local
    // network to a server beyond it.
    HVServer* present = known->server();
    if (!server || server == present || isCurrentServer(present)) return known;
    if (isOnSubnet(present) && !isOnSubnet(server) && !isCurrentServer(server)) return known;
    known->setServer(server);
    if (isCurrentServer(server)) known->executeShowupCmds();
    launchNotificationsOfClass(PlayerEventReordered);
    return known;
}

HVPlayer* HVPlayer::validateNewPlayer(const Value& entry, HVServer* server) {
    HVPlayer* player = HVPlayerWithID(stringForKey(entry, "playerid").string(), server);
    if (!player) return nullptr;
    player->setIsplayer(numericalForKey(entry, "isplayer").boolValue());
    Value digital = nonNullObjextForKey(entry, "digitalVolumeControl");
    player->setDigitalVolumeControl(digital ? digital.boolValue() : player->isplayer());
    player->setCanpoweroff(numericalForKey(entry, "canpoweroff").boolValue());
    // The report says whether the player is on, so it is not announced off
    // until its own status arrives.
    if (Value power = numericalForKey(entry, "power")) player->setPower(power.boolValue() ? SwitchOn : SwitchOff);
    bool playothertracks = server && server->canContextMenu() != 0;
    if (Value playtrackalbum = numericalForKey(entry, "playtrackalbum")) playothertracks = playtrackalbum.boolValue();
    player->setPlayothertracks(playothertracks);
    player->setModel(stringForKey(entry, "model").string());
    player->setUuid(stringForKey(entry, "uuid").string());

    Value reported = entry["name"];
    std::string name = reported.isString() ? reported.string() : !player->model().empty() ? player->model() : "Player";
    if (player->isMyself() && hasDefaultLocalName(name)) {
        std::string device = deviceName();
        if (!device.empty()) {
            name = device;
            player->requestCMD(Value::array({"name", name}));
        }
    }
    player->setName(name);
    player->touch();

    if (player->isMyself() && isCurrentServer(server) && player->useLossless() != server->useLossless()) {
        player->setUseLossless(server->useLossless());
        player->setBitrateLimit();
    }
    return player;
}

HVPlayer* HVPlayer::currentPlayer() { return state().current.get(); }

void HVPlayer::setCurrentPlayer(HVPlayer* player) {
    ClassState& shared = state();
    if (player && player == shared.current.get()) return;
    // The old player lives on until everyone heard of the change.
    std::shared_ptr<HVPlayer> old = std::move(shared.current);
    if (old) old->resignCurrent();
    shared.current = player ? player->shared_from_this() : nullptr;
    if (player) {
        AppState::add(Value(player->playerID()), Value(kCurrentPlayerKey));
        player->becomeCurrent();
    }
    launchNotificationsOfClass(PlayerEventChange);
}

HVPlayer* HVPlayer::findPlayer(const std::string& playerID) {
    for (const auto& player : state().registry)
        if (player->playerID() == playerID) return player.get();
    return nullptr;
}

HVPlayer* HVPlayer::findPlayerWithName(const std::string& name) {
    for (const auto& player : state().registry)
        if (player->name() == name) return player.get();
    return nullptr;
}

std::vector<HVPlayer*> HVPlayer::allPlayers() {
    std::vector<HVPlayer*> players;
    for (const auto& player : state().registry) players.push_back(player.get());
    return players;
}

std::vector<HVPlayer*> HVPlayer::playersForServer(const HVServer* server) {
    std::vector<HVPlayer*> players;
    for (const auto& player : state().registry)
        if (player->server() == server) players.push_back(player.get());
    return players;
}

int HVPlayer::unconRows() { return int(playersForServer(nullptr).size()); }

HVPlayer* HVPlayer::unconPlayer4IndexPath(const IndexPath& path) {
    if (path.size() < 2) return nullptr;
    auto receivers = playersForServer(nullptr);
    int row = path[1];
    return row >= 0 && size_t(row) < receivers.size() ? receivers[size_t(row)] : nullptr;
}

IndexPath HVPlayer::indexPath4UnconRow(int row) { return IndexPath{0, row}; }

void HVPlayer::cleanupPlayers() {
    TimeInterval now = Clock::shared().date();
    std::vector<std::shared_ptr<HVPlayer>> stale;
    for (const auto& player : state().registry)
        if (now - player->lastSeen() > kForgetAfter) stale.push_back(player);
    // The current player goes last, so that no player forgotten with it takes
    // its place: the one remembered as current stays the user's choice (when
    // a server's connection is away, all its players go unheard together).
    std::stable_partition(stale.begin(), stale.end(),
                          [](const std::shared_ptr<HVPlayer>& player) { return player != state().current; });
    for (const auto& player : stale) player->removeFromPlayers();
}

void HVPlayer::touchAllPlayersOnServers() {
    for (const auto& player : state().registry)
        if (player->server()) player->touch();
}

void HVPlayer::flushPlayersForServer(HVServer* server) {
    for (HVPlayer* player : playersForServer(server)) {
        if (HVSyncedPlaylist* group = player->syncedPlaylist()) group->removePlayer(player);
        player->setSyncedPlaylist(nullptr);
    }
}

void HVPlayer::resetClassStateForTesting() {
    ClassState old = std::move(state());
    state() = ClassState();
    resetStatusClassState();
    old.current.reset();
    old.registry.clear();
}

// ---- listeners ----

Registration HVPlayer::registerPlayerNotifier(PlayerAnnounce* target, unsigned mask) {
    return state().listeners.registerNotifier(target, mask);
}

void HVPlayer::unregisterNotifiersForTarget(PlayerAnnounce* target) { state().listeners.unregisterNotifier(target); }

void HVPlayer::launchNotificationsOfClass(unsigned events) {
    state().listeners.announce(events, [events](PlayerAnnounce* listener) {
        if (events & PlayerEventReordered) listener->announcePlayersReordered();
        if (events & PlayerEventChange) listener->announcePlayerChange(currentPlayer());
        if (events & PlayerEventPlaylistChanged) listener->announcePlaylistChanged(currentPlayer());
    });
}

void HVPlayer::launchNotifications(unsigned events) {
    state().listeners.announce(events, [this, events](PlayerAnnounce* listener) {
        if (events & PlayerEventAdded) listener->announcePlayerAdded(this);
        if (events & PlayerEventRemoved) listener->announcePlayerRemoved(this);
        if (events & PlayerEventUpdated) listener->announcePlayerUpdated(this);
        if (events & PlayerEventPlaylistChanged) listener->announcePlaylistChanged(this);
    });
}

void HVPlayer::notifyServerChangeOfClass(const Notification&) {
    for (const auto& player : state().registry) {
        HVJSONRPCRequest::cancelGarbage(player.get());
        HVServer* server = player->server();
        if (HVNotificationStream* stream = server ? server->notificationStream() : nullptr)
            stream->removeNotifiersForTarget(player.get());
    }
    clearShowupCmds();
}

// ---- the local player ----

namespace {

// Installed once for the run; the class state only notes that it was started.
HookSlot<LocalPlayerControl*>& installedLocalPlayer() {
    static HookSlot<LocalPlayerControl*> player;
    return player;
}

}  // namespace

Registration HVPlayer::setLocalPlayer(LocalPlayerControl* player) { return installedLocalPlayer().install(player); }

LocalPlayerControl* HVPlayer::localAudioController() { return state().localController; }

bool HVPlayer::localPlayerPlaysFor(HVServer* server) {
    LocalPlayerControl* local = localAudioController();
    std::string movedTo = local ? local->movedToAddress() : std::string();
    if (movedTo.empty()) return isCurrentServer(server);
    return server && server->IP() == movedTo;
}

LocalPlayerControl* HVPlayer::initLocalAudioWithIPString(const std::string& address, bool lossless) {
    LocalPlayerControl*& controller = state().localController;
    if (!controller) {
        controller = installedLocalPlayer().get();
        if (!controller) return nullptr;
        controller->disconnect();
    }
    return controller->initSingleton(address, lossless) ? controller : nullptr;
}

// ---- instance ----

void HVPlayer::setServer(HVServer* server) {
    if (server == server_) return;
    server_ = server;
    // Servers are no values: observers read the property.
    didChange("server", Value(), Value());
    if (isCurrentServer(server)) {
        subscribeUpdate();
        return;
    }
    setIsplayer(false);
    if (syncedPlaylist_) syncedPlaylist_->removePlayer(this);
    setSyncedPlaylist(nullptr);
}

void HVPlayer::touch() { lastSeen_ = Clock::shared().date(); }

void HVPlayer::removeFromPlayers() {
    auto& registry = state().registry;
    auto entry = std::find_if(registry.begin(), registry.end(), [this](const auto& p) { return p.get() == this; });
    if (entry == registry.end()) return;
    // Callers up the stack may still hold the player: it goes on the next turn.
    DeferredRelease::onMainLoop().keep(*entry);
    registry.erase(entry);
    if (syncedPlaylist_) syncedPlaylist_->removePlayer(this);
    setSyncedPlaylist(nullptr);
    if (state().current.get() == this) {
        // Only a player of the current server can take over: a receiver
        // waiting for set-up, or another server's player, cannot be driven.
        HVPlayer* successor = nullptr;
        for (const auto& candidate : registry) {
            if (isCurrentServer(candidate->server())) {
                successor = candidate.get();
                break;
            }
        }
        setCurrentPlayer(successor);
    }
    launchNotifications(PlayerEventRemoved);
}

// The player's settings live in the home menu while a player is current.
void HVPlayer::becomeCurrent() { OwnMenuEntries::enter(OwnMenuEntries::PlayerSettings); }

// Only the local player's entries go: the next current player enters its own.
void HVPlayer::resignCurrent() {
    if (isMyself()) OwnMenuEntries::takeOut(OwnMenuEntries::PlayerSettings);
}

void HVPlayer::updateFromUdapPacket(const Value& packet) {
    Value fields = dictionaryForKey(packet, "ucp");
    Value name = fields["name"];
    if (name.isString() && !name.string().empty()) setName(name.string());
    std::string model = udapModel(fields);
    if (!model.empty()) setModel(model);
    if (!server_) touch();
}

int HVPlayer::compare(const HVPlayer& other) const {
    const std::string& key = synced_to_ ? synced_to_->playerID() : playerID_;
    const std::string& otherKey = other.synced_to_ ? other.synced_to_->playerID() : other.playerID_;
    if (otherKey.empty()) return -1;
    if (int order = key.compare(otherKey)) return order < 0 ? -1 : 1;
    // A master sorts before the players synced to it.
    if (bool(synced_to_) != bool(other.synced_to_)) return synced_to_ ? 1 : -1;
    int order = playerID_.compare(other.playerID_);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// ---- observable state ----

void HVPlayer::setName(const std::string& name) { setIfChanged("name", name_, name); }

void HVPlayer::setUuid(const std::string& uuid) { setIfChanged("uuid", uuid_, uuid); }

void HVPlayer::setModel(const std::string& model) { setIfChanged("model", model_, model); }

void HVPlayer::setIsplayer(bool isplayer) { setIfChanged("isplayer", isplayer_, isplayer); }

void HVPlayer::setCanpoweroff(bool can) { setIfChanged("canpoweroff", canpoweroff_, can); }

void HVPlayer::setSyncedPlaylist(HVSyncedPlaylist* group) {
    if (group == syncedPlaylist_) return;
    syncedPlaylist_ = group;
    // Groups are no values: observers read the property.
    didChange("syncedPlaylist", Value(), Value());
}

void HVPlayer::setPlaylist_cur_index(int index) { setIfChanged("playlist_cur_index", playlist_cur_index_, index); }

void HVPlayer::setPlaylist_tracks(int tracks) { setIfChanged("playlist_tracks", playlist_tracks_, tracks); }

void HVPlayer::setMode(const std::string& mode) { setIfChanged("mode", mode_, mode); }

void HVPlayer::setPower(int power) { setIfChanged("power", power_, power); }

void HVPlayer::setCurrentTrack(const Value& track) { setIfChanged("currentTrack", currentTrack_, track); }

void HVPlayer::setCurrentState(const Value& state) { setIfChanged("currentState", currentState_, state); }

void HVPlayer::setRepeat(int repeat) { setIfChanged("repeat", repeat_, repeat); }

void HVPlayer::setShuffle(int shuffle) { setIfChanged("shuffle", shuffle_, shuffle); }

void HVPlayer::setUseCustomRepeat(const Value& button) { setIfChanged("useCustomRepeat", useCustomRepeat_, button); }

void HVPlayer::setUseCustomShuffle(const Value& button) {
    setIfChanged("useCustomShuffle", useCustomShuffle_, button);
}

void HVPlayer::setDuration(int seconds) { setIfChanged("duration", duration_, seconds); }

void HVPlayer::setTime(int seconds) { setIfChanged("time", time_, seconds); }

void HVPlayer::setVolume(float volume) { setIfChanged("volume", volume_, volume); }

void HVPlayer::setDigitalVolumeControl(bool on) { setIfChanged("digitalVolumeControl", digitalVolumeControl_, on); }

void HVPlayer::setMute(int mute) { setIfChanged("mute", mute_, mute); }

void HVPlayer::setArtwork(const std::string& path) { setIfChanged("artwork", artwork_, path); }

void HVPlayer::setUseTrackStat(bool use) { setIfChanged("useTrackStat", useTrackStat_, use); }

void HVPlayer::setRating(float rating) { setIfChanged("rating", rating_, rating); }

void HVPlayer::setSleep(int seconds) { setIfChanged("sleep", sleep_, seconds); }

void HVPlayer::setTimestamp(double timestamp) { setIfChanged("timestamp", timestamp_, timestamp); }

void HVPlayer::setAlarm_state(bool due) { setIfChanged("alarm_state", alarm_state_, due); }

void HVPlayer::setAlarms_enabled(bool enabled) { setIfChanged("alarms_enabled", alarms_enabled_, enabled); }

void HVPlayer::setPlayothertracks(bool play) { setIfChanged("playothertracks", playothertracks_, play); }

void HVPlayer::setVolFeatures(int features) { setIfChanged("volFeatures", volFeatures_, features); }

int HVPlayer::volumeFeatureLevel() const {
    if (volFeatures_ != 0) return (volFeatures_ & 9) == 1 ? 1 : 8;
    return digitalVolumeControl_ ? 8 : 0;
}

}  // namespace hv
