/*
 * Turns taps on the now-playing panel, remote-control events and hardware volume keys into
 * commands for a player. A handler picks the receiver (current player, main player, sync source or
 * this device's own player), in many cases checks that the notification stream is subscribed, and
 * sends. Some handlers also write the new value into the model or the control at once, ahead of
 * the server's status. The volume state is shared for the run, while the timers for throttling,
 * repeating and retrying belong to the panel and are named, so that a newer call can replace a
 * pending one.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "Classes/nowplaying/NPUIMultiStateButton.h"
#include "Classes/nowplaying/NPUISlider.h"
#include "Classes/nowplaying/NPUIStars.h"
#include "Classes/nowplaying/NowPlayingPlaylistPage.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVSyncedPlaylist.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/appstate/AppDelegate.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/StringTable.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/ActionSheet.h"
#include "Platform/UI/RemoteControlEvent.h"
#include "Platform/UI/Slider.h"

namespace hv {

namespace {

// The least time between two volumes sent from a slider, in seconds like the other times here.
constexpr double kNowPlayingVolumeThrottle = 0.2;
constexpr double kNowPlayingStepRepeat = 0.2;
constexpr float kNowPlayingButtonStep = 5.0f;
// The keys' step: the model sends it as the whole number 5.
constexpr float kNowPlayingKeyStep = 5.001f;
constexpr double kNowPlayingRestartInterval = 0.5;
// Longer than the restart interval, so a retry that still finds no connection may reopen it again.
constexpr double kNowPlayingKeyRetry = 1.0;
// An own volume change is told on the next turn; a block older than this
// was for a change that never came (one that moved no device volume).
constexpr double kNowPlayingBlockLife = 0.5;

// The run's volume state: one panel exists, and the block is set before
// any panel is made.
struct NowPlayingVolumeState {
    // System volume notices still to be passed over. beginBlockVolumeUpdates() sets it to 1 rather
    // than adding to it.
    int block = 0;
    TimeInterval blockedAt = 0;
    // On the system's scale of 0 to 1; negative while no system volume has been seen.
    float lastSystemVolume = -1.0f;
    std::optional<TimeInterval> lastVolumeSend;
    // When the stream was last reopened for waiting keys; cleared once it is subscribed, so that
    // the next loss is answered without delay.
    std::optional<TimeInterval> streamRestart;
    // Key presses waiting for the server connection, in order.
    std::vector<float> pendingKeys;
};

NowPlayingVolumeState& nowPlayingVolume() {
    static NowPlayingVolumeState state;
    return state;
}

HookSlot<NowPlayingViewController::ContextMenuMaker>& nowPlayingContextMenuMaker() {
    static HookSlot<NowPlayingViewController::ContextMenuMaker> maker;
    return maker;
}

// Handlers go by the mode the tapped button shows, not by the player's state, so that a tap means
// what the user saw. A control of another kind gives an empty Value.
Value nowPlayingShownMode(Control& sender) {
    auto* button = dynamic_cast<NPUIMultiStateButton*>(&sender);
    return button ? button->mode() : Value();
}

HVNotificationStream* nowPlayingStream() {
    HVServer* server = HVServer::currentServer();
    return server ? server->notificationStream() : nullptr;
}

// A stream that exists but is not yet subscribed counts as not ready.
bool nowPlayingStreamReady() {
    HVNotificationStream* stream = nowPlayingStream();
    return stream && stream->sState() == HVNotificationStream::StateSubscribed;
}

}  // namespace

// ---- class side ----

void NowPlayingViewController::beginBlockVolumeUpdates() {
    nowPlayingVolume().block = 1;
    nowPlayingVolume().blockedAt = Clock::shared().now();
}

void NowPlayingViewController::endBlockVolumeUpdates() { nowPlayingVolume().block = 0; }

// Reading also ends an outdated block: one set at 10.0 still counts at 10.4 and is cleared by a
// read at 10.6. Code that needs the block must therefore ask here and not read the field.
int NowPlayingViewController::blockVolumeUpdates() {
    NowPlayingVolumeState& state = nowPlayingVolume();
    if (state.block > 0 && Clock::shared().now() - state.blockedAt > kNowPlayingBlockLife) state.block = 0;
    return state.block;
}

Registration NowPlayingViewController::installVolumeChangeHook() {
    return HVPlayer::setOwnVolumeChangeHook([] { beginBlockVolumeUpdates(); });
}

Registration NowPlayingViewController::setContextMenuMaker(ContextMenuMaker maker) {
    return nowPlayingContextMenuMaker().install(std::move(maker));
}

void NowPlayingViewController::resetClassStateForTesting() { nowPlayingVolume() = NowPlayingVolumeState(); }

// ---- receivers ----

// A command the server cannot get now (its connection is being made again)
// is not kept for later: it would act, maybe minutes on, on a state the
// user no longer sees. The controls show the server's state again at once,
// and the command can be made again once the connection is back.
bool NowPlayingViewController::serverTakesCommands() {
    if (nowPlayingStreamReady()) return true;
    HVLog("No connection to the server now: the command was not sent");
    HVPlayer* player = HVPlayer::currentPlayer();
    update_volume(player, nullptr);
    update_mute(player, nullptr);
    update_mode(player, nullptr);
    update_power(player, nullptr);
    return false;
}

// With a sync group that is not switched off, playing and skipping go to the main player;
// otherwise to the current player, which may be null.
HVPlayer* NowPlayingViewController::playReceiver() {
    HVPlayer* player = HVPlayer::currentPlayer();
    HVSyncedPlaylist* group = player ? player->syncedPlaylist() : nullptr;
    return group && group->power() != SwitchOff ? mainPlayer() : player;
}

// While this device itself is playing, remote events are meant for it, whichever player the panel
// shows. Its player is looked up by the device's MAC; if none is found, the current player takes
// the event. May return null.
HVPlayer* NowPlayingViewController::remoteReceiver() const {
    HVPlayer* current = HVPlayer::currentPlayer();
    LocalPlayerControl* local = HVPlayer::localAudioController();
    if (!local || !local->isPlaying()) return current;
    HVPlayer* own = HVPlayer::findPlayer(DeviceIdentity::MAC());
    return own ? own : current;
}

// The keys follow the same rule while this device plays; otherwise they go to the sync source, as
// the slider's volume does.
HVSyncedFeatures* NowPlayingViewController::volumeKeyReceiver() const {
    LocalPlayerControl* local = HVPlayer::localAudioController();
    if (local && local->isPlaying()) return remoteReceiver();
    return syncSource();
}

// ---- play, skip, seek ----

void NowPlayingViewController::doPlayPause(Control& sender) {
    if (!serverTakesCommands()) return;
    // The button shows what a tap will do: "play" starts playing, and any other mode pauses.
    bool play = nowPlayingShownMode(sender).stringValue() == "play";
    if (HVPlayer* receiver = playReceiver()) receiver->doPlayPause(play);
}

// Tag 1 calls doSkip(true) and tag 2 doSkip(false); another tag skips nothing, but the playlist
// page still scrolls home.
void NowPlayingViewController::doSkip(Control& sender) {
    HVPlayer* receiver = playReceiver();
    if (receiver && (sender.tag() == 1 || sender.tag() == 2)) receiver->doSkip(sender.tag() == 1);
    if (playlistPage_) playlistPage_->scrollHome();
}

void NowPlayingViewController::gotoTime(Control& sender) {
    auto* slider = dynamic_cast<Slider*>(&sender);
    HVPlayer* receiver = mainPlayer();
    if (!slider || !receiver) return;
    double value = slider->value();
    int second = int(value);
    // Letting go within the second already playing sends nothing. When the main player is not the
    // visible one, the command goes out even if the seconds match.
    if (receiver->time() == second && receiver == visiblePlayer_) return;
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f", value);
    receiver->requestCMD(Value::array({"time", text}), this, nullptr, nullptr);
    receiver->setTime(second);
}

// ---- volume ----

void NowPlayingViewController::doVolume(Control& sender) {
    if (auto* slider = dynamic_cast<Slider*>(&sender)) sendVolume(slider->value());
}

// A delayed send carries the value the finger left: by then a status may
// have moved the slider back to a volume the server had before.
void NowPlayingViewController::sendVolume(double value) {
    NowPlayingVolumeState& state = nowPlayingVolume();
    TimeInterval now = Clock::shared().now();
    if (state.lastVolumeSend && now - *state.lastVolumeSend < kNowPlayingVolumeThrottle) {
        // With a send at 10.00, a value of 30 at 10.05 is put off by 0.15 s; a 34 at 10.12
        // replaces it and is put off by 0.08 s, so at 10.20 only 34 goes out.
        delayedCalls_.cancel("doVolume");
        delayedCalls_.perform("doVolume", kNowPlayingVolumeThrottle - (now - *state.lastVolumeSend),
                              [this, value] { sendVolume(value); });
        return;
    }
    // Stamped before the checks below, so a value that is not sent in the end also starts the 0.2
    // s.
    state.lastVolumeSend = now;
    HVSyncedFeatures* receiver = syncSource();
    if (!receiver) return;
    float volume = float(std::round(value));
    // The volume is compared first because serverTakesCommands() logs and resets the controls when
    // it fails, which must not happen when there is nothing to send.
    if (receiver->volume() == volume || !serverTakesCommands()) return;
    receiver->doVolume(volume);
    // The model holds the sent volume at once, so the same value coming again stops at the
    // comparison above.
    receiver->setVolume(volume);
}

void NowPlayingViewController::doVolumeUp(Control& sender) { stepVolume(sender, true); }

void NowPlayingViewController::doVolumeDown(Control& sender) { stepVolume(sender, false); }

// Repeats while the button is held; the first turn that finds it released ends it.
void NowPlayingViewController::stepVolume(Control& button, bool up) {
    // Losing the connection ends the repeats as well as letting go does.
    if (!button.isHighlighted() || !serverTakesCommands()) return;
    // The receiver is looked up at each turn, so a held button follows a change of sync source.
    if (HVSyncedFeatures* receiver = syncSource())
        up ? receiver->doVolumeUp(kNowPlayingButtonStep) : receiver->doVolumeDown(kNowPlayingButtonStep);
    // Held weakly: a button destroyed before the next turn ends the repeats instead of being kept
    // alive by them.
    std::weak_ptr<View> held = button.weak_from_this();
    delayedCalls_.perform(up ? "doVolumeUp" : "doVolumeDown", kNowPlayingStepRepeat, [this, held, up] {
        if (auto shown = std::dynamic_pointer_cast<Control>(held.lock())) stepVolume(*shown, up);
    });
}

void NowPlayingViewController::doMute(Control& sender) {
    HVSyncedFeatures* receiver = syncSource();
    if (!receiver || !serverTakesCommands()) return;
    HVServer* server = HVServer::currentServer();
    // Toggles the state, but asks for mute only where the server can mute; elsewhere this comes
    // out false, and the slider then shows unmuted.
    bool mute = receiver->mute() != SwitchOn && server && server->canMute();
    receiver->doMute(mute);
    auto* slider = dynamic_cast<NPUISlider*>(&sender);
    // A sender that is not a slider still has the new state shown on the panel's volume slider.
    if (!slider) slider = volumeControl_.get();
    if (slider) slider->visualize(mute ? SwitchOn : SwitchOff);
}

void NowPlayingViewController::toggleMute() {
    if (volumeControl_) doMute(*volumeControl_);
}

// ---- power ----

void NowPlayingViewController::doPower(Control& sender) {
    if (!serverTakesCommands()) return;
    // Here the button shows the present state, the other way round from play: "off" asks for on,
    // and any other mode asks for off.
    bool on = nowPlayingShownMode(sender).stringValue() == "off";
    if (HVSyncedFeatures* receiver = syncSource()) receiver->doPower(on);
    sender.setAccessibilityValue(powerText(on, HVPlayer::currentPlayer()));
}

void NowPlayingViewController::doPowerOffAll(Control& sender) {
    std::vector<HVPlayer*> players = HVPlayer::playersForServer(HVServer::currentServer());
    // An empty list also returns here, since none_of holds for no elements: without a player that
    // is not off, no question is asked.
    if (std::none_of(players.begin(), players.end(), [](HVPlayer* player) { return player->power() != SwitchOff; }))
        return;
    std::string title = formatted(StringTable::text("TURN_PLAYER_OFF", "Turn Off %@"), StringTable::text("ALL", "All"));
    powerOffAllSheet_ = std::make_shared<ActionSheet>(title, StringTable::text("CANCEL", "CANCEL"),
                                                      StringTable::text("OFF", "Off"), std::vector<std::string>());
    powerOffAllSheet_->setClickedHandler(this, [this](ActionSheet&, int index) {
        HVLog("Button Index %d", index);
        // Index 0 alone turns the players off; any other index leaves them as they are.
        if (index == 0) finalizePowerOffAll();
        // The sheet is still calling this handler. Dropping the last reference here would destroy
        // the sheet and the running handler with it, so the release is put off to the main loop.
        DeferredRelease::onMainLoop().keep(std::move(powerOffAllSheet_));
    });
    powerOffAllSheet_->showFromRect(sender.bounds(), sender, true);
}

// The players are fetched again, so those that came or went while the sheet was open are taken
// into account.
void NowPlayingViewController::finalizePowerOffAll() {
    for (HVPlayer* player : HVPlayer::playersForServer(HVServer::currentServer())) player->doPower(false);
}

// ---- repeat, shuffle, rating ----

void NowPlayingViewController::doRepeat(Control& sender) { sendRepeatShuffle(sender, true); }

void NowPlayingViewController::doShuffle(Control& sender) { sendRepeatShuffle(sender, false); }

// The tap cycles: repeat off, whole playlist, one song; shuffle off, by
// song, by album. A server's own button sends its command unchanged; the
// next status tells the new state either way.
void NowPlayingViewController::sendRepeatShuffle(Control& sender, bool isRepeat) {
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!player) return;
    std::string shown = nowPlayingShownMode(sender).stringValue();
    if (shown == "custom") {
        const Value& custom = isRepeat ? player->useCustomRepeat() : player->useCustomShuffle();
        // A custom button that brings no command array sends nothing.
        if (Value command = arrayForKey(custom, "command")) player->requestCMD(command, this, nullptr, nullptr);
        return;
    }
    // The numbers sent are 0 off, 1 one song, 2 whole playlist for repeat, so its cycle runs 0, 2,
    // 1; for shuffle it runs 0, 1, 2. A mode not named here leads to 0.
    int value = isRepeat ? (shown == "none" ? 2 : shown == "playlist" ? 1 : 0)
                         : (shown == "none" ? 1 : shown == "songs" ? 2 : 0);
    player->requestCMD(Value::array({"playlist", isRepeat ? "repeat" : "shuffle", value}), this, nullptr, nullptr);
    // The spoken label names the requested state at once, ahead of the status.
    sender.setAccessibilityLabel(isRepeat ? accLabelRepeat(value, Value()) : accLabelShuffle(value, Value()));
}

void NowPlayingViewController::starsSelected(Control& sender) {
    auto* stars = dynamic_cast<NPUIStars*>(&sender);
    HVPlayer* player = HVPlayer::currentPlayer();
    if (!stars || !player) return;
    // The conversion cuts the fraction off, so 2.975 rates 2. The clamp is needed because
    // setValue() takes any number.
    int rating = std::clamp(int(stars->value()), 0, 5);
    player->setTrackStatRating(rating, nonNullObjextForKey(player->currentTrack(), "id"));
}

// ---- context menus ----

NowPlayingViewController::ContextMenuRequest NowPlayingViewController::contextMenuRequest(const Value& track,
                                                                                          int index) const {
    HVServer* server = HVServer::currentServer();
    if (server && server->canContextMenu()) {
        Value params = Value::dictionary({{"playlist_index", index}, {"menu", "track"}, {"context", "playlist"}});
        Value context = Value::dictionary({{"context", "playlist"}});
        HVPlayer* player = HVPlayer::currentPlayer();
        if (player && index == player->playlist_cur_index()) {
            // The playing track is marked in both dictionaries: the parameters of this command and
            // the context handed on to the menu's maker.
            params.setObject(1, "currentTrack");
            context.setObject(1, "currentTrack");
        }
        return {Value::dictionary({{"cmd", Value::array({"contextmenu"})}, {"params", params}}), context};
    }
    Value params = Value::dictionary({{"menu", "menu"}, {"context", "playlist"}});
    if (Value url = nonNullObjextForKey(track, "url")) {
        params.setObject(url, "url");
    } else if (Value trackID = nonNullObjextForKey(track, "id")) {
        params.setObject(trackID, "track_id");
    } else {
        return {};
    }
    return {Value::dictionary({{"cmd", Value::array({"trackinfo", "items"})}, {"params", params}}), Value()};
}

std::shared_ptr<ViewController> NowPlayingViewController::createContextMenu4Track(const Value& track, int index) {
    const ContextMenuMaker& maker = nowPlayingContextMenuMaker().get();
    ContextMenuRequest request = contextMenuRequest(track, index);
    // Returns null when no maker is installed or the track could not be identified;
    // contextMenu4Track() then shows nothing.
    if (!maker || !request.command) return nullptr;
    return maker(StringTable::text("SONG_INFO", "Song Info"), request.command, request.context, track);
}

void NowPlayingViewController::contextMenu4Track(const Value& track, int index) {
    if (std::shared_ptr<ViewController> menu = createContextMenu4Track(track, index)) showContextMenu(std::move(menu));
}

void NowPlayingViewController::doContextMenu() {
    HVPlayer* player = HVPlayer::currentPlayer();
    if (player && player->currentTrack().isDictionary())
        contextMenu4Track(player->currentTrack(), player->playlist_cur_index());
}

// ---- remote-control events ----

void NowPlayingViewController::remoteControlReceivedWithEvent(const RemoteControlEvent& event) {
    if (event.type != EventType::RemoteControl) return;
    HVPlayer* receiver = remoteReceiver();
    // Stops other subtypes before the switch, so that they neither reach the player nor wake or
    // sleep the app through the delegate below.
    if (!receiver || event.subtype < 100 || event.subtype > 105) return;
    bool wake = true;
    switch (event.subtype) {
        case 100: receiver->doPlayPause(true); break;
        case 101:
        case 102:
            receiver->doPlayPause(false);
            wake = false;
            break;
        case 103: {
            LocalPlayerControl* local = HVPlayer::localAudioController();
            // For this device's own player the local audio is asked directly; for another player
            // the model's mode has to do.
            bool playing = receiver->isMyself() ? local && local->isPlaying() : receiver->mode() == "play";
            receiver->doPlayPause(!playing);
            wake = !playing;
            break;
        }
        case 104: receiver->doSkip(true); break;
        case 105: receiver->doSkip(false); break;
    }
    auto delegate = AppDelegate::appDelegate();
    // Sleep follows a pause, including a toggle that pauses; playing and skipping wake.
    wake ? delegate->rcWakeMe() : delegate->rcSleepMe();
}

// ---- hardware volume keys ----

// A key pressed while the server connection is down waits for it, and
// goes out once, in order, when the player can take it; the connection is
// reopened at most every 0.5 s while keys wait.
void NowPlayingViewController::avVolumeChanged(const Notification& notification) {
    HVSyncedFeatures* receiver = volumeKeyReceiver();
    LocalPlayerControl* local = HVPlayer::localAudioController();
    // This device's own player can take a key only while its local control is connected.
    if (!receiver || (receiver->isMyself() && !(local && local->connected()))) return;
    // A change of audio category can alter the volume without a key press, so it is not taken for
    // one.
    if (stringForKey(notification.userInfo, SystemVolume::kReasonKey).stringValue() == SystemVolume::kCategoryChange)
        return;
    float volume = float(notification.userInfo[SystemVolume::kVolumeKey].doubleValue());
    NowPlayingVolumeState& state = nowPlayingVolume();
    if (blockVolumeUpdates() > 0) {
        // The notice of an own change uses up the block. Its volume is still remembered, because
        // the next key's direction is told by comparing with it.
        --state.block;
        state.lastSystemVolume = volume;
        return;
    }
    // The first volume seen has nothing to be compared with, so for another player it only sets
    // the starting point. This device's own player takes the volume itself rather than a
    // direction, and goes on.
    if (state.lastSystemVolume < 0) {
        state.lastSystemVolume = volume;
        if (!receiver->isMyself()) return;
    }
    state.pendingKeys.push_back(volume);
    sendPendingVolumeKeys();
}

void NowPlayingViewController::sendPendingVolumeKeys() {
    NowPlayingVolumeState& state = nowPlayingVolume();
    if (state.pendingKeys.empty()) return;
    HVSyncedFeatures* receiver = volumeKeyReceiver();
    // Without a receiver or a stream there is no connection to wait for, so the keys are dropped
    // and no retry is planned.
    if (!receiver || !nowPlayingStream()) {
        state.pendingKeys.clear();
        return;
    }
    if (nowPlayingStreamReady()) {
        state.streamRestart.reset();
        // The list is emptied before the first key is applied, so that a call arriving here
        // meanwhile cannot send the same keys again.
        for (float volume : std::exchange(state.pendingKeys, {})) applyVolumeKey(receiver, volume);
        return;
    }
    TimeInterval now = Clock::shared().now();
    if (!state.streamRestart || now - *state.streamRestart >= kNowPlayingRestartInterval) {
        nowPlayingStream()->createStream(false);
        state.streamRestart = now;
    }
    // One retry is pending at a time: a further key press puts it off to a full second from now.
    delayedCalls_.cancel("sendPendingVolumeKeys");
    delayedCalls_.perform("sendPendingVolumeKeys", kNowPlayingKeyRetry, [this] { sendPendingVolumeKeys(); });
}

void NowPlayingViewController::applyVolumeKey(HVSyncedFeatures* receiver, float systemVolume) {
    NowPlayingVolumeState& state = nowPlayingVolume();
    // Read before it is replaced: waiting keys are applied one by one, each against the one
    // before. From 0.50, the keys 0.56 and 0.62 make two steps up.
    float last = state.lastSystemVolume;
    state.lastSystemVolume = systemVolume;
    if (receiver->isMyself()) {
        // This device's own player follows the system volume as such, from 0 to 1 onto 0 to 100:
        // 0.5 becomes 50.
        float volume = systemVolume * 100;
        receiver->doVolume(volume);
        receiver->setVolume(volume);
        return;
    }
    float volume = receiver->volume();
    bool precise = receiver->volumeFeatureLevel() == 8;
    // At the ends of the scale a key press leaves the system volume where it was. An equal volume
    // below 0.05 therefore counts as another step down, and one above 0.95 as another step up; in
    // between it gives no direction and is ignored.
    if (systemVolume < last || (systemVolume == last && systemVolume < 0.05f)) {
        receiver->doVolumeDown(kNowPlayingKeyStep);
        // The model's own step is held within 0 to 100: from 3, a step down gives 0 and not -2.
        if (precise) receiver->setVolume(std::max(volume - 5, 0.0f));
    } else if (systemVolume > last || (systemVolume == last && systemVolume > 0.95f)) {
        receiver->doVolumeUp(kNowPlayingKeyStep);
        if (precise) receiver->setVolume(std::min(volume + 5, 100.0f));
    } else {
        return;
    }
    // The model may have taken the step quietly: the slider shows it anyway.
    update_volume(HVPlayer::currentPlayer(), nullptr);
}

}  // namespace hv
