// How a player follows its status: the status subscription and the handlers
// of its pushes, the track statistics, the alarm state, the volume
// capabilities, and the local player's mirror of volume and bit-rate limit.

#include <cmath>
#include <ctime>
#include <map>

#include "Classes/server/HVCometdRequest.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/server/HVVolumeRequest.h"
#include "Classes/values/HVTimeFormatter.h"
#include "Classes/values/NSArrayHovra.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/AppState.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextScan.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

namespace {

// Told before the model changes the device's volume itself; the now-playing
// screen installs it, so that it does not take the change for a key press.
HookSlot<std::function<void()>>& ownVolumeChangeHook() {
    static HookSlot<std::function<void()>> hook;
    return hook;
}

constexpr const char* kAlarmsEnabled = "alarmsEnabled";
// A burst of volume-information subscriptions makes one query this much later.
constexpr TimeInterval kVolumeInfoDelay = 0.25;
constexpr int kSecondsPerDay = 86400;

struct StatusClassState {
    // Message id text of an outstanding preference query -> the preference.
    std::map<std::string, std::string> pendingPreferences;
};

StatusClassState& statusState() {
    static StatusClassState* shared = new StatusClassState;
    return *shared;
}

// The class's delayed volume query; it lives as long as the main loop.
TimerEvent& volumeInfoQuery() {
    static TimerEvent* query = new TimerEvent([] { HVPlayer::doGetVolumeSubOfClass(); }, RunLoop::main());
    return *query;
}

// The value's int when it has one (numbers and texts), else the fallback.
int intOr(const Value& value, int fallback) { return answersIntValue(value) ? value.intValue() : fallback; }

// "mixer volume": a negative volume is a muted player's; 0 is a silent one,
// not a muted one.
void applyMixerVolume(HVPlayer& player, const Value& mixer) {
    if (!answersIntValue(mixer)) return;
    float reported = float(mixer.doubleValue());
    float level = std::fabs(reported);
    // The server holds volumes at 100; a louder local setting stands.
    bool keepLouder = level == 100.0f && player.volume() > 100.0f;
    if (!keepLouder && level != player.volume()) {
        player.setVolume(level);
        player._setInternalVolume(level);
    }
    player.setMute(reported < 0 ? SwitchOn : SwitchOff);
    player._setInternalMute(reported < 0);
}

// The registry players of a "sync_slaves" list; unknown ids are skipped.
std::vector<HVPlayer*> listedPlayers(const Value& list) {
    std::vector<HVPlayer*> players;
    if (!list.isString()) return players;
    for (const std::string& playerID : componentsSeparatedBy(list.string(), ","))
        if (HVPlayer* player = HVPlayer::findPlayer(playerID)) players.push_back(player);
    return players;
}

// The status's sync group: its master ("sync_master", else the player
// itself) with the players of "sync_slaves".
void followSyncGroup(HVPlayer& player, const Value& status) {
    Value masterID = status["sync_master"];
    HVPlayer* master = masterID ? HVPlayer::findPlayer(masterID.stringValue()) : &player;
    HVServer* current = HVServer::currentServer();
    if (master && (!current || master->server() != current)) master = nullptr;
    HVSyncedPlaylist* group = player.syncedPlaylist();
    if (group && master && group->master() == master) return;
    HVSyncedPlaylist::syncedPlaylistWithMaster(master, listedPlayers(status["sync_slaves"]));
    if (player.syncedPlaylist() != group) HVPlayer::launchNotificationsOfClass(PlayerEventReordered);
}

// Whether an enabled alarm of the list rings before this time tomorrow: an
// alarm of today counts until midnight, one of tomorrow when its time of day
// is earlier than now.
bool anyAlarmDue(const Value& alarms) {
    TimeInterval now = Clock::shared().date();
    time_t seconds = time_t(now);
    tm local{};
    localtime_r(&seconds, &local);
    int today = local.tm_wday;
    int nowSeconds = HVTimeFormatter::secondsFromTimeString(HVTimeFormatter::stringFromDate(now));
    for (const Value& alarm : alarms.items()) {
        Value days = stringForKey(alarm, "dow");
        if (!days) continue;
        // A time of day and days of the week: the server's numbers are
        // checked before they are reckoned with.
        int time = intForKey(alarm, "time");
        if (time < 0 || time >= kSecondsPerDay) continue;
        for (const std::string& day : componentsSeparatedBy(days.string(), ",")) {
            int weekday = Value(day).intValue();
            if (weekday < 0 || weekday > 6) continue;
            int ahead = today == 6 && weekday == 0 ? 1 : weekday - today;
            if ((ahead == 0 || ahead == 1) && time + ahead * kSecondsPerDay - nowSeconds < kSecondsPerDay) return true;
        }
    }
    return false;
}

}  // namespace

void HVPlayer::resetStatusClassState() {
    statusState() = StatusClassState();
    volumeInfoQuery().cancel();
}

// ---- subscription ----

void HVPlayer::subscribeUpdate() {
    if (!server_ || server_ != HVServer::currentServer()) return;
    if (updateRequest_) {
        // The old subscription's pushes no longer reach the player.
        if (HVNotificationStream* stream = server_->notificationStream())
            for (const Value& message : updateRequest_->cmds().items())
                stream->removeNotifiersForTarget(this, message["data"]["response"].stringValue());
        updateRequest_.reset();
    }
    updateRequest_ = HVCometdRequest::create(server_, this, true);
    if (!updateRequest_) return;
    updateRequest_->setTarget(this, HV_SELECTOR(this, HVPlayer, processCometUpdate), nullptr, nullptr);
    updateRequest_->addCommand(HVCometdRequest::KindSubscription,
                               Value::array({"status", "-", 1, "tags:uBJjKlaxcNo", "subscribe:42"}), kPlayerStatusChannel);
    updateRequest_->call();

    HVCometdRequest* volumeInfo = HVCometdRequest::RequestWithServer(server_, this);
    if (!volumeInfo) return;
    volumeInfo->setTarget(this, HV_SELECTOR(this, HVPlayer, processGetVolumeUpdate),
                          HV_SELECTOR(this, HVPlayer, doGetVolumeSub), nullptr);
    volumeInfo->addCommand(HVCometdRequest::KindSubscription, Value::array({"getexternalvolumeinfo"}),
                           kVolumeInfoChannel);
    externalVolumeRequest_ = volumeInfo;
    volumeInfo->call();
}

void HVPlayer::notifyServerStreamConnected(const Notification& notification) {
    // A volume exchange begun before the reconnection may have gone with the
    // network that carried it: what waits behind it goes out now.
    if (volumeRequest_ && notification.object == volumeRequest_->server()) volumeRequest_->stopWaiting();
    if (notification.object == HVServer::currentServer()) subscribeUpdate();
}

void HVPlayer::processCometUpdate(const Value& message) {
    if (!message.isDictionary()) return;
    Value status = message["data"];
    if (status.isDictionary()) playerUpdate(status);
    int preference = requestCMD(Value::array({"playerpref", kAlarmsEnabled, "?"}), this,
                                HV_SELECTOR(this, HVPlayer, processPreferenceUpdate), nullptr);
    if (preference > 0) statusState().pendingPreferences[std::to_string(preference)] = kAlarmsEnabled;
    requestCMD(Value::array({"alarms", 0, 100, "filter:enabled"}), this, HV_SELECTOR(this, HVPlayer, processAlarmsUpdate),
               nullptr);
}

// ---- status ----

void HVPlayer::playerUpdate(const Value& status) {
    if (Value mixer = status["mixer volume"]) applyMixerVolume(*this, mixer);
    if (Value power = status["power"]; answersIntValue(power)) setPower(power.boolValue() ? SwitchOn : SwitchOff);
    if (Value mode = status["mode"]; mode.isString()) setMode(mode.string());
    if (Value name = status["player_name"])
        setName(name.isString() ? name.string() : !model_.empty() ? model_ : "Player");

    Value tracks = status["playlist_tracks"];
    int trackCount = answersIntValue(tracks) ? tracks.intValue() : 0;
    if (answersIntValue(tracks)) setPlaylist_tracks(trackCount);
    if (Value loop = status["playlist_loop"]) {
        Value track = dictionaryAtIndex(loop, 0);
        // A radio stream's entry has no album: the stream's title stands in.
        if (track && numericalForKey(track, "remote").intValue() != 0 && !track["album"].isString())
            track.setObject(status["current_title"], "album");
        if (updateTrackData(track)) setCurrentState(status);
    } else if (trackCount == 0 && updateTrackData(Value())) {
        setCurrentState(Value());
    }

    if (Value stamp = status["playlist_timestamp"])
        setTimestamp(answersIntValue(stamp) ? stamp.doubleValue() : timestamp_);
    if (Value shuffle = status["playlist shuffle"]) setShuffle(intOr(shuffle, shuffle_));
    if (Value repeat = status["playlist repeat"]) setRepeat(intOr(repeat, repeat_));
    if (Value index = status["playlist_cur_index"]) {
        setPlaylist_cur_index(intOr(index, playlist_cur_index_));
    } else if (playlist_tracks_ == 0) {
        setPlaylist_cur_index(0);
    }
    Value duration = status["duration"];
    setDuration(duration ? intOr(duration, duration_) : 0);
    if (Value time = status["time"]) setTime(intOr(time, time_));
    Value sleep = status["will_sleep_in"];
    setSleep(sleep ? intOr(sleep, sleep_) : 0);

    followSyncGroup(*this, status);
}

bool HVPlayer::updateTrackData(const Value& track) {
    if (track.isEqual(currentTrack_)) return false;
    Value buttons = dictionaryForKey(track, "buttons");
    setUseCustomRepeat(nonNullObjextForKey(buttons, "repeat"));
    setUseCustomShuffle(nonNullObjextForKey(buttons, "shuffle"));
    updateTrackStat(track);
    setCurrentTrack(track);
    return true;
}

// ---- track statistics ----

void HVPlayer::updateTrackStat(const Value& track) {
    Value trackID = nonNullObjextForKey(track, "id");
    if (!stringForKey(track, "remote").boolValue() && trackID) {
        getTrackStatRating(trackID, this, HV_SELECTOR(this, HVPlayer, refreshTrackStat));
    } else {
        setUseTrackStat(false);
    }
}

void HVPlayer::getTrackStatRating(const Value& trackID, const void* target, HVResultSelector action) {
    requestCMD(Value::array({"trackstat", "getrating", trackID}), target, std::move(action), nullptr);
}

void HVPlayer::refreshTrackStat(const Value& reply, HVPlayer*) {
    Value data = dictionaryForKey(reply, "data");
    Value rating = data["rating"];
    if (answersIntValue(rating)) {
        setUseTrackStat(true);
        setRating(float(rating.doubleValue()));
    } else {
        setUseTrackStat(false);
    }
}

// ---- alarms ----

void HVPlayer::processPreferenceUpdate(const Value& reply, HVPlayer*) {
    Value data = dictionaryForKey(reply, "data");
    Value messageID = nonNullObjextForKey(reply, "id");
    if (!data || !messageID) return;
    auto& pending = statusState().pendingPreferences;
    auto entry = pending.find(messageID.isString() ? messageID.string() : messageID.description());
    if (entry == pending.end()) return;
    if (entry->second == kAlarmsEnabled) {
        Value enabled = nonNullObjextForKey(data, "_p2");
        while (enabled.isArray()) enabled = nonNullObjextAtIndex(enabled, 0);
        bool on = enabled.intValue() != 0;
        setAlarms_enabled(on);
        if (!on) setAlarm_state(false);
    }
    pending.erase(entry);
}

void HVPlayer::processAlarmsUpdate(const Value& reply, HVPlayer*) {
    Value data = dictionaryForKey(reply, "data");
    if (!data) return;
    Value alarms = arrayForKey(data, "alarms_loop");
    setAlarm_state(alarms && alarms_enabled_ && anyAlarmDue(alarms));
}

// ---- volume capabilities ----

void HVPlayer::processGetVolumeUpdate(const Value& reply) {
    if (volFeatures_ & 8) return;
    Value info = reply["data"];
    if (!info.isArray() || info.count() < 2 || info.objectAtIndex(0).str() != "getexternalvolumeinfo") return;
    int features = volFeatures_;
    for (size_t index = 1; index < info.count() && !(features & 8); ++index) {
        std::vector<std::string> parts = componentsSeparatedBy(info.objectAtIndex(index).description(), ":");
        if (parts.size() < 2 || !Value(parts[1]).boolValue()) continue;
        if (parts[0] == "precise") features |= 8;
        if (parts[0] == "relative") features |= 1;
    }
    setVolFeatures(features);
}

void HVPlayer::doGetVolumeSub(const Value&, HVPlayer*) {
    externalVolumeRequest_ = nullptr;
    volumeInfoQuery().scheduleIfIdle(kVolumeInfoDelay);
}

void HVPlayer::doGetVolumeSubOfClass() {
    HVPlayer* player = currentPlayer();
    HVServer* server = HVServer::currentServer();
    if (!player || !server) return;
    server->requestCometCMD(Value::array({"getexternalvolumeinfo"}), player, player,
                            HV_SELECTOR(player, HVPlayer, processGetVolumeUpdate), nullptr, nullptr);
}

// ---- the local player ----

Registration HVPlayer::setOwnVolumeChangeHook(std::function<void()> hook) {
    return ownVolumeChangeHook().install(std::move(hook));
}

void HVPlayer::_setInternalVolume(float volume) {
    if (!myself_) return;
    if (const auto& hook = ownVolumeChangeHook().get()) hook();
    SystemVolume::setVolume(std::round(volume) / 100.0f);
}

// The device is silent while the program's own player is muted, as the
// server silences its other players.
void HVPlayer::_setInternalMute(bool muted) {
    if (myself_) SystemVolume::setMuted(muted);
}

void HVPlayer::setBitrateLimit() {
    if (!myself_) return;
    const char* key = useLossless_ ? kBitrateLimitWiFiKey : kBitrateLimitCellKey;
    Value stored = AppState::get(Value(key));
    int limit = answersIntValue(stored) ? stored.intValue() : useLossless_ ? 0 : 128;
    HVLog("Set Bitrate Limit: %d", limit);
    requestCMD(Value::array({"playerpref", "maxBitrate", limit}));
}

void HVPlayer::hvSettingChanged(const Notification& notification) {
    Value name = stringForKey(notification.userInfo, kSettingNameKey);
    if (name && (name.string() == kBitrateLimitWiFiKey || name.string() == kBitrateLimitCellKey)) setBitrateLimit();
}

}  // namespace hv
