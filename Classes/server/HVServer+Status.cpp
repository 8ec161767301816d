// The status side of HVServer: the server status replies, the capability
// queries, the library cache check and the choice of the current server and
// player.

#include <cctype>
#include <utility>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

// Shared by all servers: the time of the first status in which the current server left out the
// local player, empty while it is not missed.
std::optional<TimeInterval> HVServer::localPlayerMissingSince_;

namespace {

constexpr const char* kLastScanKey = "lastscan";
const char* const kTotalsKeys[] = {"info total songs", "info total albums", "info total artists", "info total genres"};
constexpr const char* kContextMenuVersion = "7.4";
constexpr const char* kPlaytrackalbumVersion = "7.6";
const char* const kServerStrings[] = {"PLUGIN_PODCAST", "PLAYLIST_INFO", "PLUGIN_ALBUMREVIEW", "PLUGIN_ALBUMCREDITS",
                                      "PLUGIN_BIOGRAPHY"};
// Both formats take the same placeholders in the same order, so canCometCallback can swap one for
// the other without a change to the code that fills them in.
constexpr const char* kPlaytrackalbumFormat = R"(["playlist","playtrackalbum"%@,"list_index:%d"])";
constexpr const char* kPlaylistLoadFormat = R"(["playlistcontrol","cmd:load"%@,"play_index:%d"])";
// Each delay counts from the same start, not from the follow-up before it.
const TimeInterval kFollowUpDelays[] = {1.0, 3.0, 5.0, 10.0};

Value statusCommand() {
    return Value::array({"serverstatus", 0, 255,
                         "prefs:ignoredarticles,browseagelimit,noGenreFilter,PLUGIN_TRACKSTAT,audiodir",
                         "playerprefs:playtrackalbum,digitalVolumeControl"});
}

// Serves both as the words of the "can" question and as the value its answer is matched with, so
// the two uses must build the same array.
Value globalSearchQuery() { return Value::array({"globalsearch", "items"}); }
Value playtrackalbumQuery() { return Value::array({"playlist", "playtrackalbum"}); }

// The number at the start of one dotted part, the part and its dot consumed.
long takeVersionPart(std::string_view& text) {
    size_t end = text.find('.');
    std::string_view part = text.substr(0, end);
    // Without a dot nothing is left, which is what ends the loop in compareVersions.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    long number = 0;
    // Stops at the first character that is no digit, so "6b" counts as 6 and "b6" as 0. The limit
    // of nine digits keeps the number within a 32-bit long.
    for (size_t i = 0; i < part.size() && i < 9 && std::isdigit(static_cast<unsigned char>(part[i])); ++i)
        number = number * 10 + (part[i] - '0');
    return number;
}

// Versions compared part by part as numbers ("7.10" is newer than "7.6");
// a missing part counts as 0, so "7.4" equals "7.4.0".
int compareVersions(std::string_view a, std::string_view b) {
    // Runs until both texts are used up: "7.4" against "7.4.1" ties twice, then compares 0 with 1
    // and gives -1.
    while (!a.empty() || !b.empty()) {
        long left = takeVersionPart(a);
        long right = takeVersionPart(b);
        if (left != right) return left < right ? -1 : 1;
    }
    return 0;
}

// Empty parts are kept: two blanks in a row give an empty text between them, and an empty text
// gives an array with one empty part.
Value splitAtBlanks(const std::string& text) {
    Value parts = Value::array();
    size_t start = 0;
    for (;;) {
        size_t blank = text.find(' ', start);
        // At the last part blank is npos, and the oversized length makes substr take the rest of
        // the text.
        parts.addObject(text.substr(start, blank - start));
        if (blank == std::string::npos) return parts;
        start = blank + 1;
    }
}

std::vector<std::string> playerIDsOf(const std::vector<HVPlayer*>& players) {
    std::vector<std::string> ids;
    for (HVPlayer* player : players) ids.push_back(player->playerID());
    return ids;
}

// Anything stored that is not text counts as no stored player, which callers see as an empty id.
std::string storedCurrentPlayerID() {
    Value stored = AppState::get(Value(kCurrentPlayerKey));
    return stored.isString() ? stored.string() : std::string();
}

}  // namespace

// ---- status requests ----

void HVServer::requestStatusUpdate() {
    TimeInterval now = Clock::shared().now();
    // A positive id means a request is on its way, and further calls are dropped until it is
    // answered, fails or exceeds kStatusAnswerTimeout. This also thins out the follow-ups when the
    // server is slow.
    if (statusRequestID_ > 0) {
        if (now - statusRequestTime_ < kStatusAnswerTimeout) return;
        // Given up: its answer, should it still come, is not waited for.
        if (notificationStream_) notificationStream_->removeNotifiersForID(statusRequestID_);
        statusRequestID_ = 0;
    }
    // The first handler takes the answer to this request and frees the id; the second passes a
    // message straight on without touching it. The error handler frees the id too, so that the
    // next call can ask at once instead of waiting for the timeout.
    int messageID = requestCometCMD(
        statusCommand(), nullptr, this,
        HVMessageSelector(
            "updateServerCometCallback", [this](const Value& message) { statusRequestAnswered(message); },
            lifeOf(this)),
        HVResultSelector(
            "updateServerCometCallback",
            [this](const Value& message, HVPlayer*) { updateServerCometCallback(message); }, lifeOf(this)),
        HVErrorSelector(
            "statusRequestFailed", [this](const std::string&, HVJSONRPCRequest*) { statusRequestID_ = 0; },
            lifeOf(this)));
    // Without a positive id nothing is noted as waiting, and the next call tries again.
    if (messageID > 0) {
        statusRequestID_ = messageID;
        statusRequestTime_ = now;
    }
}

void HVServer::statusRequestAnswered(const Value& message) {
    // Freed before the answer is worked through: updatePlayers may ask for another status
    // meanwhile, and requestStatusUpdate would drop that while an id is set.
    statusRequestID_ = 0;
    // Set just for the length of the call, where updateServerCallback reads it to leave out
    // _checkAudioStream.
    answeringStatusRequest_ = true;
    updateServerCometCallback(message);
    answeringStatusRequest_ = false;
}

void HVServer::requestStatusFollowUps() {
    // A new start replaces the follow-ups of the one before.
    delayedCalls_.cancel("requestStatusUpdate");
    for (TimeInterval delay : kFollowUpDelays)
        delayedCalls_.perform("requestStatusUpdate", Value(delay), delay,
                                          [this] { requestStatusUpdate(); });
}

void HVServer::updateServerCometCallback(const Value& message) { updateServerCallback(message.objectForKey("data")); }

// ---- status replies ----

void HVServer::updateServerCallback(const Value& status) {
    // Anything but a dictionary is no status: it must not empty the player list.
    if (!status.isDictionary()) return;
    // The first status of a connection does the work due once per connection: asking for texts and
    // capabilities and telling the observers.
    if (!hasSubscription_) {
        hasSubscription_ = true;
        // A request of the previous connection gets no answer any more.
        statusRequestID_ = 0;
        rerequestedFor_.clear();
        updateServer();
        launchNotifications(EventServerStreamConnected);
    }
    // The answers to our own status requests leave the local player alone:
    // a start asks for status follow-ups, whose answers would start it again.
    if (!answeringStatusRequest_) _checkAudioStream();
    // Begins with every player known for this server; updatePlayers strikes out those the status
    // reports as connected, and removeUnreportedPlayers deals with the rest. It has to be taken
    // before the update.
    std::vector<std::string> unreported = playerIDsOf(HVPlayer::playersForServer(this));
    if (!serverinfo_.isDictionary()) {
        serverinfo_ = Value::dictionaryWithCapacity(20);
        // The address goes in with the totals, since validateCache compares it to see whether the
        // stored caches belong to this server.
        serverinfo_.setObject(urlIdentity(), kServerURLKey);
    }
    // Both write to AppState, which holds one set of values and not one per server, so another
    // server's status must not get there.
    if (currentServer() == this) {
        updateStatistics(status);
        updatePreferences(status);
    }
    // A missing limit and a limit of 0 both become 100.
    int ageLimit = listNumberForKey(status, "browseagelimit").value_or(0);
    browseagelimit_ = ageLimit == 0 ? 100 : ageLimit;
    numplayers_ = intForKey(status, "player count");
    // The order matters: the player count is set above and the list is brought up to date before
    // switchServerIfNeeded decides on them.
    HVPlayer* first = updatePlayers(status, unreported);
    removeUnreportedPlayers(unreported);
    switchServerIfNeeded(first);
    updateVersion(status);
    bool rescanning = status.objectForKey("rescan").boolValue();
    // True just once, at the change from rescanning to not rescanning; a run of statuses with
    // rescan 0, 1, 1, 0 reports the end at the fourth.
    bool rescanDone = std::exchange(rescanning_, rescanning) && !rescanning;
    launchNotifications(EventPlayersCheckNumber | (rescanDone ? unsigned(EventServerRescanDone) : 0u));
}

void HVServer::updateStatistics(const Value& status) {
    for (const char* key : kTotalsKeys) {
        Value value = status.objectForKey(key);
        // A missing or unreadable total leaves the earlier one in place instead of clearing it.
        if (isNumberOrDecimalText(value)) serverinfo_.setObject(value, key);
    }
    Value lastscan = status.objectForKey(kLastScanKey);
    if (isNumberOrDecimalText(lastscan)) serverinfo_.setObject(lastscan, kLastScanKey);
    if (!hasMyMusic()) return;
    // After triggerFullRescan, the first status that reports no rescan flushes the caches without
    // comparing anything. Until then the usual comparison goes on.
    if (doingFullRescan_ && !status.objectForKey("rescan").boolValue()) {
        doingFullRescan_ = false;
        flushCache();
    } else {
        validateCache();
    }
}

void HVServer::updatePreferences(const Value& status) {
    Value text = status.objectForKey(kIgnoredArticlesKey);
    Value articles;
    if (text.isString()) {
        articles = splitAtBlanks(text.string());
        // Stored so that a later status without the text, or ignoredarticles() before any status,
        // can fall back on it.
        AppState::add(articles, Value(kIgnoredArticlesKey));
    } else {
        articles = AppState::get(Value(kIgnoredArticlesKey));
    }
    // With neither a reported nor a stored list the present one stays.
    if (articles.isArray()) ignoredarticles_ = articles;
    noGenreFilter_ = status.objectForKey("noGenreFilter").boolValue();
}

// Returns the first connected player that could be resolved, or null; switchServerIfNeeded takes
// it as the player to fall back on.
HVPlayer* HVServer::updatePlayers(const Value& status, std::vector<std::string>& unreported) {
    bool current = currentServer() == this;
    HVPlayer* first = nullptr;
    std::string unresolved;
    for (const Value& entry : arrayForKey(status, "players_loop").items()) {
        // A player listed as not connected is passed over and so stays in the unreported list, to
        // be removed like one that is not listed at all.
        if (!entry.isDictionary() || !entry.objectForKey("connected").boolValue()) continue;
        HVPlayer* player = HVPlayer::validateNewPlayer(entry, this);
        if (!player) {
            // The joined ids identify the list of failures, for instance "a,b,", to be compared
            // with the list last asked about.
            unresolved += stringForKey(entry, "playerid").stringValue() + ",";
            continue;
        }
        // Seen again, the local player gets the full grace time at its next absence.
        if (current && player->isMyself()) localPlayerMissingSince_.reset();
        std::erase(unreported, player->playerID());
        if (!first) first = player;
    }
    // Another status may resolve them, but asking again for the same list
    // would get the same answer, and ask again, without end.
    if (!current && !unresolved.empty() && unresolved != rerequestedFor_) {
        // Noted before asking. Failing on "a," asks once, failing on "a," again does not, and
        // "a,b," would ask once more.
        rerequestedFor_ = unresolved;
        requestStatusUpdate();
    } else if (unresolved.empty()) {
        // Once all are resolved the memory is cleared, so a later failure of the same players may
        // ask again.
        rerequestedFor_.clear();
    }
    return first;
}

void HVServer::removeUnreportedPlayers(const std::vector<std::string>& playerIDs) {
    bool current = currentServer() == this;
    TimeInterval now = Clock::shared().now();
    for (const std::string& playerID : playerIDs) {
        HVPlayer* player = HVPlayer::findPlayer(playerID);
        // The player may have gone or moved to another server since the ids were collected, and
        // then it is not this server's to remove.
        if (!player || player->server() != this) continue;
        // The local player gets a grace time, as it may be restarting; not
        // once another server has been handed it.
        if (current && player->isMyself() && HVPlayer::localPlayerPlaysFor(this)) {
            // The first absence just starts the clock. No timer runs here: the player goes with
            // the first status that still lacks it after kLocalPlayerGraceTime.
            if (!localPlayerMissingSince_) {
                localPlayerMissingSince_ = now;
                continue;
            }
            if (now - *localPlayerMissingSince_ < kLocalPlayerGraceTime) continue;
            localPlayerMissingSince_.reset();
        }
        player->removeFromPlayers();
    }
}

void HVServer::updateVersion(const Value& status) {
    Value text = status.objectForKey("version");
    if (!text.isString()) return;
    if (text.string() != version_) version_ = text.string();
    // The account service reports its own versions; its HTTP header decides.
    if (canContextMenu_ != kCapabilityUnknown || version_.rfind("SN", 0) == 0) return;
    // Decided once, while the capability is still unknown; a later status with another version
    // does not change it. "7.3.9" gives 0, as 3 is below 4, and "7.10" gives kCapable.
    canContextMenu_ = compareVersions(version_, kContextMenuVersion) < 0 ? 0 : kCapable;
}

bool HVServer::canPlaytrackalbum() const {
    return !version_.empty() && compareVersions(version_, kPlaytrackalbumVersion) >= 0;
}

// An unknown version is empty and counts as 0, so it is below any version with a part above 0.
bool HVServer::versionIsBelow(std::string_view version) const { return compareVersions(version_, version) < 0; }

// ---- strings and capability queries ----

void HVServer::updateServer() {
    if (currentServer() == this) {
        // The server's texts replace those of an earlier server.
        Value tokens = Value::array();
        std::string list;
        for (const char* token : kServerStrings) {
            tokens.addObject(token);
            list += (list.empty() ? "" : ",") + std::string(token);
        }
        // Removed before the request goes out, so these texts are absent until the reply fills
        // them in.
        StringTable::removeAll(tokens);
        requestCometCMD(Value::array({"getstring", list}), nullptr, this,
                        HVMessageSelector(
                            "addGlobalDictComet", [](const Value& reply) { StringTable::addFromReply(reply); },
                            lifeOf(this)),
                        nullptr, nullptr);
    }
    if (!canQueries_.isDictionary()) canQueries_ = Value::dictionaryWithCapacity(5);
    for (const Value& query : {globalSearchQuery(), playtrackalbumQuery()}) {
        // Builds for example "can", "globalsearch", "items", "?".
        Value command = Value::array({"can"});
        for (const Value& word : query.items()) command.addObject(word);
        command.addObject("?");
        int messageID =
            requestCometCMD(command, nullptr, this, HV_SELECTOR(this, HVServer, canCometCallback), nullptr, nullptr);
        // The reply carries just its id, so the query is kept under it as decimal text. A query
        // that could not be sent is not entered, and its capability stays as it was.
        if (messageID > 0) canQueries_.setObject(query, Value(std::to_string(messageID)));
    }
}

void HVServer::canCometCallback(const Value& message) {
    Value data = message.objectForKey("data");
    Value messageID = message.objectForKey("id");
    if (!data.isDictionary() || !messageID) return;
    // The id may arrive as text or as a number; both are brought to the text form under which
    // updateServer stored the query.
    Value key(messageID.isString() ? messageID.string() : messageID.description());
    Value query = canQueries_.objectForKey(key);
    // Answered: the table keeps only the queries still on their way.
    canQueries_.removeObjectForKey(key);
    bool can = data.objectForKey("_can").boolValue();
    // An id that is not in the table yields a query equal to neither, and the reply changes
    // nothing.
    if (query == globalSearchQuery()) {
        canGlobalsearch_ = can;
    } else if (query == playtrackalbumQuery()) {
        playtrackalbumFormatString_ = can ? kPlaytrackalbumFormat : kPlaylistLoadFormat;
    }
}

// ---- library cache validity ----

void HVServer::validateCache() {
    // All caches count as invalid until a stored address equal to this server's clears the mark;
    // with nothing stored it stays. The checks after that can set it again but not clear it.
    int invalid = kAllCaches;
    Value stored = AppState::get(Value(kServerInfoKey));
    if (stored.isDictionary()) {
        Value storedURL = stored.objectForKey(kServerURLKey);
        if (storedURL.isString())
            invalid = storedURL.string() == serverinfo_.objectForKey(kServerURLKey).stringValue() ? 0 : kAllCaches;
        // A later scan on the server alone does not invalidate the caches.
        int64_t storedScan = stored.objectForKey(kLastScanKey).longLongValue();
        // A stored scan of 200 against the server's 100 invalidates, as the library seems to have
        // gone back in time; 100 against 200 does not.
        if (storedScan != 0 && storedScan > serverinfo_.objectForKey(kLastScanKey).longLongValue())
            invalid = kAllCaches;
        for (const char* key : kTotalsKeys) {
            Value total = stored.objectForKey(key);
            // A total that was not stored is skipped; a stored 1200 against 1201 is enough to
            // invalidate.
            if (isNumberOrDecimalText(total) && total.intValue() != serverinfo_.objectForKey(key).intValue())
                invalid = kAllCaches;
        }
    }
    // Stored even when all is valid, so that the next status is compared with this one. It is a
    // copy because later statuses go on changing serverinfo_.
    AppState::add(serverinfo_.copy(), Value(kServerInfoKey));
    if (invalid == 0) return;
    // Adds to bits already set, where flushCache replaces them.
    cacheInfo_ |= invalid;
    launchNotifications(EventServerInvalidCache);
}

void HVServer::flushCache(int bits) {
    cacheInfo_ = bits;
    launchNotifications(EventServerInvalidCache);
}

void HVServer::triggerFullRescan() {
    // Limited to the current server because updateStatistics, which ends this state, runs for no
    // other.
    if (currentServer() == this) doingFullRescan_ = true;
}

const Value& HVServer::ignoredarticles() {
    // Read from AppState at the first need. With no stored list the result stays empty and the
    // next call looks again.
    if (!ignoredarticles_) {
        Value stored = AppState::get(Value(kIgnoredArticlesKey));
        if (stored.isArray()) ignoredarticles_ = stored;
    }
    return ignoredarticles_;
}

// ---- the current server and player ----

bool HVServer::switchServerIfNeeded(HVPlayer* player) {
    // Returns true when it has made this server the current one, and false in all other cases,
    // even if it chose a player.
    std::string storedID = storedCurrentPlayerID();
    HVPlayer* stored = storedID.empty() ? nullptr : HVPlayer::findPlayer(storedID);
    bool current = currentServer() == this;
    // A server the user gave is kept as a later decision keeps it.
    if (seenBefore_ || UserDefaults::standard().boolForKey(kConnectLastServerKey) || currentServerIsGiven()) {
        // Later decisions do not change the server. They just give the current one a player when
        // the chosen player is missing or belongs elsewhere, preferring the stored player if it is
        // here.
        if (!current || numplayers_ == 0) return false;
        HVPlayer* currentPlayer = HVPlayer::currentPlayer();
        if (currentPlayer && currentPlayer->server() == this) return false;
        HVPlayer::setCurrentPlayer(stored && stored->server() == this ? stored : player);
        return false;
    }
    // The first decision for this server.
    seenBefore_ = true;
    // Set before anything is chosen, so the check scheduled below takes the branch above and
    // cannot switch servers.
    if (!storedID.empty()) {
        // The last choice was the local player, which no server's status may override.
        if (stored && stored->isMyself()) return false;
        if (stored && stored->server() == this) {
            if (!current) {
                setCurrentServer(this);
                return true;
            }
            HVPlayer::setCurrentPlayer(stored);
            scheduleSwitchCheck(player);
            return false;
        }
    } else if (!HVPlayer::currentPlayer() && !HVPlayer::playersForServer(this).empty()) {
        std::vector<HVPlayer*> all = HVPlayer::allPlayers();
        // A local player at the front of the list keeps a server from being chosen unasked.
        if (!all.empty() && !all.front()->isMyself()) {
            if (!current) {
                setCurrentServer(this);
                return true;
            }
            // Already current (a server given at the start): making it current
            // again would change nothing, so its first player is chosen now.
            if (player) HVPlayer::setCurrentPlayer(player);
        }
    }
    if (current) scheduleSwitchCheck(player);
    return false;
}

void HVServer::scheduleSwitchCheck(HVPlayer* player) {
    // By id: the player may be gone when the check runs.
    std::string playerID = player ? player->playerID() : std::string();
    delayedCalls_.perform("switchServerIfNeeded", Value(playerID), kSwitchRecheckDelay,
                                      [this, playerID] {
                                          HVPlayer* again = playerID.empty() ? nullptr : HVPlayer::findPlayer(playerID);
                                          // A player that has vanished or moved to another server
                                          // is passed as null; the stored player is still tried
                                          // first.
                                          switchServerIfNeeded(again && again->server() == this ? again : nullptr);
                                      });
}

}  // namespace hv
