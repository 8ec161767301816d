// The player's commands: single commands and batches as CometD requests,
// the named operations built on them, command sequences (batched or sent one
// after another), commands waiting for a player to show up, and the moves of
// a player between servers.
//
// Every command is built as an array of words and written by the JSON
// writer, so a name, a search text or an id holding quotes stays inside its
// word.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/server/HVVolumeRequest.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

// One open command sequence: the commands of one user action, collected
// until it is committed.
struct HVPlayer::CommandSequence {
    const void* target = nullptr;
    HVResultSelector action;
    HVErrorSelector errorAction;
    Value cmds = Value::arrayWithCapacity(5);
    bool serialized = false;
};

namespace {

constexpr float kMaxVolume = 100.0f;
constexpr const char* kSyncRetryName = "syncToPlayerID";

// A serialized sequence: its commands go out one at a time on one persistent
// request, each once the result of the one before has arrived.
struct SerializedSequence {
    std::shared_ptr<HVCometdRequest> request;
    Value commands;
    size_t index = 0;
    HVPlayer* player = nullptr;
    const void* target = nullptr;
    HVResultSelector action;
    HVErrorSelector error;
};

// Message id of the outstanding command -> its sequence.
std::map<int, std::shared_ptr<SerializedSequence>>& serializedSequences() {
    static auto* table = new std::map<int, std::shared_ptr<SerializedSequence>>;
    return *table;
}

struct ShowupEntry {
    HVPlayer::ShowupAction action;
    HVSyncedPlaylist* object = nullptr;
};

// Player id -> the commands waiting for that player.
std::map<std::string, std::vector<ShowupEntry>>& showupCommands() {
    static auto* table = new std::map<std::string, std::vector<ShowupEntry>>;
    return *table;
}

struct SyncRetry {
    int delay = 0;  // seconds of the last retry delay
    HVPlayer* receiver = nullptr;
};

// Id of the player to sync to -> its retries.
std::map<std::string, SyncRetry>& syncRetries() {
    static auto* table = new std::map<std::string, SyncRetry>;
    return *table;
}

// The class's ear for current-server changes: pending show-up commands
// belong to the server that was current.
struct ClassServerListener : ServerAnnounce {
    void notifyServerChange(const Notification& notification) override {
        HVPlayer::notifyServerChangeOfClass(notification);
    }
};

void listenForServerChanges() {
    static ClassServerListener listener;
    static Registration registration;
    // Re-registering replaces the observation, so the handler runs once per change.
    registration.reset();
    registration = HVServer::registerServerNotifier(&listener, HVServer::EventCurrentServerChanged);
}

// "favorites add", "favorites delete" and the other edits of the server's
// favourites, given as words or as a query description. The player's own
// commands, written as JSON text, never edit them.
bool editsFavorites(const Value& command) {
    static const std::set<std::string> kEdits = {"add", "addlevel", "delete", "rename", "move"};
    Value words = command.isDictionary() ? command.objectForKey("cmd") : command;
    if (!words.isArray() || words.count() < 2) return false;
    return words.objectAtIndex(0) == Value("favorites") && words.objectAtIndex(1).isString() &&
           kEdits.count(words.objectAtIndex(1).string());
}

// The action, and then the server's listeners hear that its favourites
// changed: a list of them shown anywhere loads them again.
HVResultSelector tellingFavoritesChanged(HVResultSelector action) {
    std::string name = action ? action.name() : "favoritesChanged";
    return HVResultSelector(std::move(name), [action = std::move(action)](const Value& reply, HVPlayer* player) {
        if (action) action(reply, player);
        if (HVServer* server = player ? player->server() : nullptr)
            server->launchNotifications(HVServer::EventFavoritesChanged);
    });
}

// A result selector as the stream's message selector: the stream hands over
// the message alone, the target's action wants the player too.
HVMessageSelector messageSelector(HVResultSelector action, HVPlayer* player) {
    if (!action) return nullptr;
    std::string name = action.name();
    // The message is about the player: it is not delivered once the player is gone.
    return HVMessageSelector(
        std::move(name), [action = std::move(action), player](const Value& message) { action(message, player); },
        lifeOf(player));
}

Value words(std::initializer_list<Value> items) { return Value::array(items); }

// A value as "%@" prints it.
std::string text(const Value& value) { return value.description(); }

// One "key:value" word per criterion entry, in the dictionary's order.
Value criterionWords(const Value& criterion) {
    Value result = Value::array();
    for (const auto& [key, value] : criterion.entries()) result.addObject(text(key) + ":" + text(value));
    return result;
}

Value playlistControlCommand(const std::string& verb, const Value& criterion) {
    Value command = words({"playlistcontrol", "cmd:" + verb});
    Value criterionPart = criterionWords(criterion);
    for (const Value& word : criterionPart.items()) command.addObject(word);
    return command;
}

// The server's play-track template, e.g. ["playlist","playtrackalbum"%@,"list_index:%d"],
// filled word by word: its leading words, the criterion words, then its
// trailing words with the index for "%d". Filling the text itself would let a
// criterion's quotes break out of their words. nullopt for a template of
// another shape.
std::optional<Value> playTrackCommand(const std::string& format, const Value& criterion, int index) {
    size_t mark = format.find("%@");
    if (mark == std::string::npos) return std::nullopt;
    Value leading = JSONValue(format.substr(0, mark) + "]");
    std::string rest = format.substr(mark + 2);
    size_t comma = rest.find_first_not_of(" \t");
    if (comma == std::string::npos || rest[comma] != ',') return std::nullopt;
    Value trailing = JSONValue("[" + rest.substr(comma + 1));
    if (!leading.isArray() || !trailing.isArray()) return std::nullopt;

    Value command = leading.mutableCopy();
    for (const Value& word : criterion.items()) command.addObject(word);
    for (const Value& word : trailing.items()) {
        if (!word.isString()) {
            command.addObject(word);
            continue;
        }
        std::string filled = word.string();
        size_t number = filled.find("%d");
        if (number != std::string::npos) filled.replace(number, 2, std::to_string(index));
        command.addObject(filled);
    }
    return command;
}

// Delays of the sync retries: 1, 2, 3, 5 and 10 s, then none (0).
int nextSyncDelay(int last) {
    switch (last) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 5: return 10;
    default: return 0;
    }
}

// A relative volume change: whole steps, 1 below 2, at most the whole range.
std::string volumeStepWord(char sign, float step) {
    int steps = step >= 2 ? int(std::min(step, kMaxVolume)) : 1;
    return sign + std::to_string(steps);
}

// How far a step moves the stored volume: nothing for a step that is no amount.
float storedStep(float step) { return std::isfinite(step) && step > 0 ? step : 0.0f; }

bool canContextMenu(const HVServer* server) { return server && server->canContextMenu() != 0; }

// The account service knows a player only once it was registered there.
void registerWithAccountService(const HVPlayer& player, HVServer& service) {
    service.requestCometCMD(Value::array({"playerRegister", player.uuid(), player.playerID(), player.name()}), nullptr,
                            nullptr, nullptr, nullptr, nullptr);
}

bool isAccountService(HVServer* server) { return dynamic_cast<HVSqueezeNetwork*>(server) != nullptr; }

Value bigEndian32(uint32_t number) {
    const uint8_t bytes[] = {uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)};
    return Value::data(bytes, sizeof bytes);
}

// The receiver's set-up: the server kind (0 a music server, 1 the account
// service, 2 its test site) and the music server's address.
void sendUdapSetUp(const std::string& playerID, uint32_t serverKind, const std::string& slimserverAddress) {
    Value params = Value::dictionary({{"server_address", bigEndian32(serverKind)},
                                      {"slimserver_address", Value::data(HVUDAP::parseIP(slimserverAddress))}});
    std::vector<uint8_t> packet = HVUDAP::createSetData(playerID, 1, params);
    // UDP may drop one; the receiver takes the same settings again harmlessly.
    for (int copy = 0; copy < 3; ++copy) HVUDAP::sharedUDAP().sendPacket(packet);
}

// The joining of a group once its player shows up.
void joinGroup(HVPlayer* player, HVSyncedPlaylist* group) { group->addSyncedPlayer(player); }

bool groupExists(const HVSyncedPlaylist* group) {
    for (HVSyncedPlaylist* known : HVSyncedPlaylist::allSyncedPlaylists())
        if (known == group) return true;
    return false;
}

}  // namespace

// ---- single commands and batches ----

int HVPlayer::requestCMD(const Value& command, const void* target, HVResultSelector action, HVResultSelector feedback,
                         HVErrorSelector error) {
    if (editsFavorites(command)) {
        // Its result is awaited even when the caller does not ask for it.
        action = tellingFavoritesChanged(std::move(action));
        if (!target) target = this;
    }
    HVCometdRequest* request = HVCometdRequest::RequestWithServer(server_, this);
    if (!request) return -1;
    request->setTarget(target, messageSelector(std::move(action), this), std::move(feedback), std::move(error));
    int cmdID = request->addRequestWithJSONFragment(command);
    if (cmdID == -1) {
        // Nothing to send: the request leaves the heap unsent.
        request->cancel();
        return -1;
    }
    request->call();
    return cmdID;
}

int HVPlayer::requestCMD(const Value& command, const void* target, HVResultSelector action, HVErrorSelector error) {
    return requestCMD(command, target, std::move(action), nullptr, std::move(error));
}

int HVPlayer::requestCMD(const Value& command) { return requestCMD(command, nullptr, nullptr, nullptr, nullptr); }

std::vector<int> HVPlayer::requestMultipleCMDs(const Value& commands, const void* target, HVResultSelector finalAction,
                                               HVResultSelector action, HVErrorSelector error) {
    if (commands.count() == 0 || !commands.isArray()) return {};
    HVCometdRequest* request = HVCometdRequest::RequestWithServer(server_, this);
    if (!request) return {};
    request->setTarget(target, messageSelector(std::move(finalAction), this), std::move(action), std::move(error));
    std::vector<int> ids;
    for (const Value& command : commands.items()) {
        int cmdID = request->addRequestWithJSONFragment(command);
        if (cmdID != -1) ids.push_back(cmdID);
    }
    if (ids.empty()) {
        request->cancel();
        return {};
    }
    request->call();
    return ids;
}

std::vector<int> HVPlayer::playlistMultipleCMDs(const Value& commands) {
    return requestMultipleCMDs(commands, nullptr, nullptr, nullptr, nullptr);
}

// ---- command sequences ----

void HVPlayer::beginCommandSequence() { beginCommandSequence(nullptr, nullptr, nullptr, false); }

void HVPlayer::beginCommandSequence(const void* target, HVResultSelector action, HVErrorSelector errorAction,
                                    bool serialized) {
    auto sequence = std::make_shared<CommandSequence>();
    sequence->target = target;
    sequence->action = std::move(action);
    sequence->errorAction = std::move(errorAction);
    sequence->serialized = serialized;
    openCmds_.push_back(std::move(sequence));
}

std::optional<std::vector<int>> HVPlayer::commitCommandSequence() {
    if (openCmds_.empty()) return std::nullopt;
    std::shared_ptr<CommandSequence> sequence = openCmds_.back();
    openCmds_.pop_back();
    // A sequence that collected nothing has nothing to start.
    if (sequence->cmds.count() == 0) return std::vector<int>();
    if (sequence->serialized) {
        int first = requestMultipleCMDsSerialized(sequence->cmds, sequence->target, sequence->action,
                                                  sequence->errorAction);
        if (first == -1) return std::nullopt;
        return std::vector<int>{first};
    }
    std::vector<int> ids =
        requestMultipleCMDs(sequence->cmds, sequence->target, sequence->action, nullptr, sequence->errorAction);
    if (ids.empty()) return std::nullopt;
    return ids;
}

void HVPlayer::_processCommandFragment(const Value& command) {
    if (!command) return;
    if (!openCmds_.empty()) {
        openCmds_.back()->cmds.addObject(command);
        return;
    }
    requestCMD(command, nullptr, nullptr, nullptr);
}

int HVPlayer::requestMultipleCMDsSerialized(const Value& commands, const void* target, HVResultSelector action,
                                            HVErrorSelector error) {
    if (commands.count() == 0 || !commands.isArray()) return -1;
    std::shared_ptr<HVCometdRequest> request = HVCometdRequest::create(server_, this, true);
    if (!request) return -1;
    request->setTarget(this, messageSelector(HV_SELECTOR(this, HVPlayer, serializedNext), this), nullptr,
                       HV_SELECTOR(this, HVPlayer, serializedError));

    auto sequence = std::make_shared<SerializedSequence>();
    sequence->request = request;
    sequence->commands = commands.copy();
    sequence->player = this;
    sequence->target = target;
    sequence->action = std::move(action);
    sequence->error = std::move(error);

    int cmdID = request->addRequestWithJSONFragment(sequence->commands.objectAtIndex(0));
    if (cmdID == -1) {
        HVLog("Serialized sequence: its first command cannot be sent");
        return -1;
    }
    serializedSequences()[cmdID] = sequence;
    request->call();
    return cmdID;
}

void HVPlayer::serializedNext(const Value& reply, HVPlayer* player) {
    if (!reply.isDictionary()) return;
    int cmdID = intForKey(reply, "id");
    auto& table = serializedSequences();
    auto found = table.find(cmdID);
    if (found == table.end()) return;
    std::shared_ptr<SerializedSequence> sequence = found->second;
    table.erase(found);

    HVCometdRequest& request = *sequence->request;
    request.removeCommandWithID(cmdID);
    bool finished = sequence->index + 1 >= sequence->commands.count();
    if (!finished) {
        ++sequence->index;
        int nextID = request.addRequestWithJSONFragment(sequence->commands.objectAtIndex(sequence->index));
        if (nextID == -1) {
            HVLog("Serialized sequence stopped: command %zu cannot be sent", sequence->index);
            finished = true;
        } else {
            table[nextID] = sequence;
            request.call();
        }
    }
    if (sequence->target && sequence->action) sequence->action(reply, player);
    // The result has arrived: the request has nothing more to say.
    if (finished) request.cancel();
}

void HVPlayer::serializedError(const std::string& text, HVJSONRPCRequest* request) {
    auto* cometd = dynamic_cast<HVCometdRequest*>(request);
    if (!cometd || cometd->IDs().count() == 0) return;
    auto& table = serializedSequences();
    auto found = table.find(cometd->IDs().objectAtIndex(0).intValue());
    if (found == table.end()) return;
    // A failed sequence ends here: no later command goes out and it leaves
    // the table. The request is still reporting, so it goes away after this turn.
    std::shared_ptr<SerializedSequence> sequence = found->second;
    table.erase(found);
    DeferredRelease::onMainLoop().keep(sequence);
    if (sequence->target && sequence->error) sequence->error(text, request);
}

void HVPlayer::cancelCommands() {
    openCmds_.clear();
    auto& table = serializedSequences();
    for (auto entry = table.begin(); entry != table.end();) {
        if (entry->second->player != this) {
            ++entry;
            continue;
        }
        std::shared_ptr<SerializedSequence> sequence = entry->second;
        entry = table.erase(entry);
        sequence->request->cancel();
    }
    delayedCalls_.cancel(kSyncRetryName);
    std::erase_if(syncRetries(), [this](const auto& entry) { return entry.second.receiver == this; });
    // Its connection may hold the request beyond the player: it must not send for it.
    if (volumeRequest_) volumeRequest_->cancel();
}

// ---- operations that join an open sequence ----

void HVPlayer::doSkip(bool forward) {
    _processCommandFragment(words({"button", forward ? "jump_fwd" : "jump_rew"}));
}

void HVPlayer::gotoTrack(int index) { _processCommandFragment(words({"playlist", "index", index})); }

void HVPlayer::playlistPlay(const Value& item) {
    if (!item) return;
    _processCommandFragment(words({"playlist", "play", text(item)}));
}

void HVPlayer::executeJiveCommand(const Value& command) { _processCommandFragment(command); }

void HVPlayer::searchAction(int kind, const std::string& verb, const std::string& criterion) {
    static const char* const kSearchKeys[] = {"contributor.namesearch=", "album.titlesearch=", "genre.namesearch=",
                                              "track.titlesearch="};
    if (kind < 0 || kind >= int(std::size(kSearchKeys))) return;
    _processCommandFragment(words({"playlist", verb + "tracks", kSearchKeys[kind] + criterion}));
}

void HVPlayer::xmlControl(const std::string& command, const std::string& verb, const Value& itemID) {
    if (!itemID) return;
    _processCommandFragment(words({command, "playlist", verb, "item_id:" + text(itemID)}));
}

void HVPlayer::xmlControl(const std::string& command, const std::string& verb, const Value& itemID,
                          const std::string& searchString) {
    if (!itemID) return;
    _processCommandFragment(words({command, "playlist", verb, "item_id:" + text(itemID), "search:" + searchString}));
}

void HVPlayer::playlistControl(const std::string& verb, const Value& criterion) {
    if (!criterion.isDictionary()) return;
    _processCommandFragment(playlistControlCommand(verb, criterion));
}

void HVPlayer::playlistLoadWithCriterion(const Value& criterion, int index) {
    if (!criterion.isDictionary()) return;
    Value commands = Value::array();
    if (server_ && server_->canPlaytrackalbum()) {
        if (auto command = playTrackCommand(server_->playtrackalbumFormatString(), criterionWords(criterion), index))
            commands.addObject(*command);
    }
    if (commands.count() == 0) {
        commands.addObject(words({"playlist", "clear"}));
        commands.addObject(playlistControlCommand("add", criterion));
        commands.addObject(words({"playlist", "index", index}));
    }
    if (openCmds_.empty()) {
        playlistMultipleCMDs(commands);
        return;
    }
    for (const Value& command : commands.items()) _processCommandFragment(command);
}

void HVPlayer::setShuffleMode(int mode, const Value& customCommand, bool conditionally) {
    if (mode != -1) {
        if (conditionally && mode == shuffle_) return;
        _processCommandFragment(words({"playlist", "shuffle", mode}));
        return;
    }
    if (customCommand) setUseCustomShuffle(customCommand);
    Value button = customCommand ? customCommand : useCustomShuffle_;
    _processCommandFragment(button["command"]);
}

// ---- operations sent at once ----

void HVPlayer::doPlayPause(bool play) { requestCMD(play ? words({"play"}) : words({"pause", 1})); }

void HVPlayer::doPower(bool on) { requestCMD(words({"power", on ? 1 : 0})); }

void HVPlayer::doMute(bool mute) {
    // The reported state is trusted on servers that can do context menus
    // (7.4 on); older ones are told in any case.
    if (mute == (mute_ == SwitchOn) && canContextMenu(server_)) return;
    requestCMD(words({"mixer", "muting", mute ? 1 : 0}));
}

// While an exchange runs its request is kept, so that what is set meanwhile
// follows it; at rest a new one is made, for the player's server as it is now.
HVVolumeRequest* HVPlayer::volumeRequest() {
    if (!volumeRequest_ || !volumeRequest_->busy() || volumeRequest_->server() != server_)
        volumeRequest_ = HVVolumeRequest::create(server_, this);
    return volumeRequest_.get();
}

// Whether the server is not left at that volume already: while commands are
// under way it is what they end on (the stored volume may be a status's
// from before them), else the stored volume. An exchange no longer waited
// for may never have reached the server: the stored volume decides then.
bool HVPlayer::volumeDiffers(long volume) const {
    if (volumeRequest_ && volumeRequest_->awaitsAnswer()) return volumeRequest_->endsOn() != volume;
    return volume != std::lround(volume_);
}

void HVPlayer::doVolume(float volume) {
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, kMaxVolume);
    if (volumeDiffers(std::lround(volume))) {
        if (HVVolumeRequest* request = volumeRequest()) request->setVolume(std::lround(volume));
        setVolume(volume);
        _setInternalVolume(volume);
        return;
    }
    setVolume(volume);
}

void HVPlayer::doVolumeWithNumber(const Value& volume) {
    if (!volume.isNumber() && !volume.isString()) return;
    doVolume(float(volume.doubleValue()));
}

void HVPlayer::doVolumeUp(float step) {
    float shown = std::min(volume_ + storedStep(step), kMaxVolume);
    sendVolumeStep(volumeStepWord('+', step), shown);
    if (volumeFeatureLevel() != 8) return;
    // Quietly: the status that follows reports the server's own value.
    volume_ = shown;
    _setInternalVolume(volume_);
}

void HVPlayer::doVolumeDown(float step) {
    float shown = std::max(volume_ - storedStep(step), 0.0f);
    sendVolumeStep(volumeStepWord('-', step), shown);
    volume_ = shown;
    _setInternalVolume(volume_);
}

// Only a player with a precise volume shows the volume a step leaves it at;
// another shows what its status reports.
void HVPlayer::sendVolumeStep(const std::string& word, float shown) {
    std::optional<long> shows;
    if (volumeFeatureLevel() == 8) shows = std::lround(shown);
    if (HVVolumeRequest* request = volumeRequest()) request->step(word, shows);
}

void HVPlayer::playlistControl(const std::string& verb, const std::string& element) {
    if (element.empty()) return;
    requestCMD(words({"playlistcontrol", "cmd:" + verb, element}));
}

void HVPlayer::moveTrack(int from, int to, const void* target, HVResultSelector action, HVErrorSelector error) {
    requestCMD(words({"playlist", "move", from, to}), target, std::move(action), std::move(error));
}

void HVPlayer::deleteTrack(int index, const void* target, HVResultSelector action, HVErrorSelector error) {
    requestCMD(words({"playlist", "delete", index}), target, std::move(action), std::move(error));
}

void HVPlayer::deleteTracks(const std::vector<int>& indexes, const void* target, HVResultSelector action,
                            HVErrorSelector error) {
    // Highest first, so that each deletion leaves the positions of the others as they were.
    std::set<int, std::greater<int>> ordered(indexes.begin(), indexes.end());
    Value commands = Value::array();
    for (int index : ordered) commands.addObject(words({"playlist", "delete", index}));
    requestMultipleCMDs(commands, target, std::move(action), nullptr, std::move(error));
}

void HVPlayer::clearPlaylist(const void* target, HVResultSelector action, HVErrorSelector error) {
    requestCMD(words({"playlist", "clear"}), target, std::move(action), std::move(error));
}

void HVPlayer::singleUpdate(const void* target, HVResultSelector action, HVErrorSelector error) {
    requestCMD(words({"status", "-", 1, "tags:uBJjKlaxNo"}), target, std::move(action), std::move(error));
}

void HVPlayer::setTrackStatRating(int rating, const Value& trackID) {
    if (!trackID) return;
    requestCMD(words({"trackstat", "setrating", trackID, rating}));
    setRating(float(rating));
}

// ---- playlist-update inhibit ----

void HVPlayer::addInhibit(bool pendingDelete) {
    if (inhibit_ == 0) inhibit_tracks_ = playlist_tracks_;
    ++inhibit_;
    if (pendingDelete) --inhibit_tracks_;
}

void HVPlayer::resetInhibit(bool all) {
    if (all || inhibit_ <= 0) {
        inhibit_ = 0;
        return;
    }
    --inhibit_;
}

bool HVPlayer::checkInhibit() const { return inhibit_ > 0 && playlist_tracks_ == inhibit_tracks_; }

// ---- moves between servers ----

void HVPlayer::dropTo(HVServer* server) {
    if (!server) return;
    if (isAccountService(server)) registerWithAccountService(*this, *server);
    // The player's present server hands it over.
    requestCMD(words({"connect", server->host()}));
}

void HVPlayer::grab(HVSyncedPlaylist* group) {
    HVServer* current = HVServer::currentServer();
    if (!current) return;
    if (isAccountService(server_)) registerWithAccountService(*this, *server_);
    requestCMD(words({"connect", current->host()}));
    if (group) addShowupCmd("addSyncedPlayer:", playerID_, group, joinGroup, group);
}

void HVPlayer::udapConnectTo(HVServer* server) {
    if (!server) return;
    Value host(server->host());
    if (HVSqueezeNetwork::isSqueezeNetwork(host)) {
        registerWithAccountService(*this, *server);
        sendUdapSetUp(playerID_, HVSqueezeNetwork::isTestSN(host) ? 2 : 1, "0.0.0.1");
        return;
    }
    udapSetUpWait_ = server->whenAddressLookedUp(
        [this](const std::string& address) { sendUdapSetUp(playerID_, 0, address); });
}

void HVPlayer::udapGrab(HVSyncedPlaylist* group) {
    HVServer* current = HVServer::currentServer();
    if (!current) return;
    udapConnectTo(current);
    if (group) addShowupCmd("addSyncedPlayer:", playerID_, group, joinGroup, group);
}

// ---- show-up commands ----

void HVPlayer::addShowupCmd(const std::string& actionName, const std::string& playerID, const void* target,
                            ShowupAction action, HVSyncedPlaylist* object) {
    // Without a target nothing would answer.
    if (actionName.empty() || playerID.empty() || !target || !action) return;
    showupCommands()[playerID].push_back({std::move(action), object});
    listenForServerChanges();
}

void HVPlayer::clearShowupCmds() { showupCommands().clear(); }

void HVPlayer::executeShowupCmds() {
    auto& table = showupCommands();
    auto found = table.find(playerID_);
    if (found == table.end()) return;
    std::vector<ShowupEntry> entries = std::move(found->second);
    table.erase(found);
    for (const ShowupEntry& entry : entries) {
        // A group may have ended while its player was away.
        if (entry.object && !groupExists(entry.object)) continue;
        entry.action(this, entry.object);
    }
}

// ---- sync retries ----

void HVPlayer::syncPlayer(HVPlayer* player, const std::string& playerID) {
    if (player) player->syncToPlayerID(playerID);
}

void HVPlayer::syncToPlayerID(const std::string& playerID) {
    if (playerID.empty()) return;
    auto& retries = syncRetries();
    HVPlayer* master = findPlayer(playerID);
    HVServer* current = HVServer::currentServer();
    if (master && current && master->server() == current) {
        retries.erase(playerID);
        if (HVSyncedPlaylist* group = master->syncedPlaylist()) group->addSyncedPlayer(this);
        return;
    }
    auto last = retries.find(playerID);
    int delay = nextSyncDelay(last == retries.end() ? 0 : last->second.delay);
    if (delay == 0) {
        retries.erase(playerID);
        return;
    }
    retries[playerID] = {delay, this};
    // One chain of retries per player looked for.
    delayedCalls_.cancel(kSyncRetryName, Value(playerID));
    delayedCalls_.perform(kSyncRetryName, Value(playerID), delay,
                                      [this, playerID] { syncToPlayerID(playerID); });
}

}  // namespace hv
