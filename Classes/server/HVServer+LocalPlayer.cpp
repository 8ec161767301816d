// Starting and stopping the device's own player when a server becomes
// current and playback is enabled.
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Classes/values/SharedNames.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/UserDefaults.h"

namespace hv {

namespace {

// Notifications and connectAudio lead to _checkAudioStream on the current server, which compares
// the playback setting with the state of the local player's controller. When a start is needed,
// control passes through a delayed call to initAudioStream, then to startLocalPlayer once an
// address lookup has answered. The playback flag and both timestamps are shared by all servers, so
// a start made for one server also holds back a start for the next.
constexpr TimeInterval kAudioCheckInterval = 1.0;

// A timestamp of 0 means that nothing has been recorded, which switches its interval test off.
struct LocalPlayerState {
    bool playback = false;
    TimeInterval lastAudioCheck = 0;
    TimeInterval lastAudioStart = 0;
    // The class observers are made once and stay for the run.
    bool observing = false;
};

LocalPlayerState& localPlayerState() {
    static LocalPlayerState* shared = new LocalPlayerState;
    return *shared;
}

}  // namespace

void HVServer::_setPlayback(bool wanted) { localPlayerState().playback = wanted; }

// The observing flag outlives the reset because the registrations made in initialize do too.
void HVServer::_resetLocalPlayerState() {
    bool observing = localPlayerState().observing;
    localPlayerState() = LocalPlayerState();
    localPlayerState().observing = observing;
}

void HVServer::initialize() {
    if (localPlayerState().observing) return;
    localPlayerState().observing = true;
    auto& center = NotificationCenter::defaultCenter();
    static const int kClassObserver = 0;
    // The class observes for the rest of the run.
    static Registration observations[] = {
        center.addObserver(&kClassObserver, "PLAYERDISCONNECTED", nullptr, &HVServer::_playerDisConnected),
        center.addObserver(&kClassObserver, kServerStreamConnected, nullptr, &HVServer::_serverConnected),
        center.addObserver(&kClassObserver, kSettingChangedNotification, nullptr, &HVServer::_checkSettings),
    };
}

void HVServer::_playerDisConnected(const Notification&) {
    if (localPlayerState().playback && currentServer()) currentServer()->_checkAudioStream();
}

void HVServer::_serverConnected(const Notification& notification) {
    if (notification.object == currentServer() && localPlayerState().playback) currentServer()->_checkAudioStream();
}

// The flag is raised even if the setting has just been turned off; _checkAudioStream reads the
// setting itself and lowers the flag again through closeAudioStream(true).
void HVServer::_checkSettings(const Notification& notification) {
    if (notification.userInfo.objectForKey(kSettingNameKey).stringValue() != kEnablePlaybackKey) return;
    if (!currentServer()) return;
    localPlayerState().playback = true;
    currentServer()->_checkAudioStream();
}

void HVServer::_checkAudioStream() {
    if (this != currentServer()) return;
    if (!UserDefaults::standard().boolForKey(kEnablePlaybackKey)) {
        closeAudioStream(true);
        localPlayerState().lastAudioCheck = 0;
        return;
    }
    TimeInterval now = Clock::shared().now();
    // After a start requested at 10.0, a check at 10.4 is put off to 11.4, when 1.4 seconds have
    // passed and it goes through. Cancelling first keeps a burst of checks down to one pending
    // call.
    if (localPlayerState().lastAudioCheck != 0 && now - localPlayerState().lastAudioCheck < kAudioCheckInterval) {
        delayedCalls_.cancel("_checkAudioStream");
        delayedCalls_.perform("_checkAudioStream", Value(), kAudioCheckInterval,
                                          [this] { _checkAudioStream(); });
        return;
    }
    LocalPlayerControl* controller = HVPlayer::localAudioController();
    // A controller that was moved to another address counts as attached even while unconnected, so
    // this check does not pull it back.
    bool attached = controller && (controller->connected() || !controller->movedToAddress().empty());
    if (!attached && localPlayerState().playback) {
        delayedCalls_.perform("initAudioStream", Value(), 0, [this] { initAudioStream(); });
        localPlayerState().lastAudioCheck = now;
        return;
    }
    localPlayerState().lastAudioCheck = 0;
}

void HVServer::initAudioStream() {
    TimeInterval now = Clock::shared().now();
    // Unlike an early check, an early start is dropped and not rescheduled: after one at 20.0,
    // another at 20.5 does nothing.
    if (localPlayerState().lastAudioStart != 0 && now - localPlayerState().lastAudioStart < kAudioCheckInterval) return;
    localPlayerState().lastAudioStart = now;
    // The player ends its earlier connection itself: a track that the
    // server's silence or close interrupted goes on through the new one.
    useLossless_ = true;
    // A server known by name is joined once its address has been found.
    localPlayerWait_ = whenAddressLookedUp([this](const std::string& address) { startLocalPlayer(address); });
}

void HVServer::startLocalPlayer(const std::string& address) {
    if (address.empty()) {
        HVLog("The local player does not start: no address for %s.", logSafe(urlIdentity()).c_str());
        return;
    }
    // The status follow-ups are requested only once the player has really started.
    if (!HVPlayer::initLocalAudioWithIPString(address, useLossless_)) return;
    requestStatusFollowUps();
}

// With false, a playing controller stays connected and the playback flag is kept; with true, later
// disconnect and stream events start nothing until the flag is raised again.
void HVServer::closeAudioStream(bool stopPlayback) {
    if (stopPlayback) localPlayerState().playback = false;
    LocalPlayerControl* controller = HVPlayer::localAudioController();
    if (controller && (stopPlayback || !controller->isPlaying())) controller->disconnect();
}

void HVServer::connectAudio() {
    localPlayerState().playback = currentServer() != nullptr;
    if (currentServer()) currentServer()->_checkAudioStream();
}

}  // namespace hv
