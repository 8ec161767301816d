/*
 * Decides how much of the application keeps running while it is not active, and brings it back on
 * waking. suspendApp() picks a sleep state: 3 keeps the connection, 2 goes on for the local
 * player, 1 for running tasks, and -1 is asleep; wakeApp() returns to 0. Between the two,
 * updateSleepState() runs on timers and either looks again later or leads to forceSuspend(), which
 * closes everything down. The state, both sleep timers and timeoutArmed_ are shared by these
 * steps, so they have to change together.
 */
#include "Hovra4iPadAppDelegate.h"

#include "Classes/library/HVAlbums.h"
#include "Classes/library/HVArtists.h"
#include "Classes/library/HVGenres.h"
#include "Classes/library/HVPlaylists.h"
#include "Classes/library/HVSortedAlbums.h"
#include "Classes/nowplaying/HVNowPlayingPad.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/server/HVSqueezeNetwork.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Classes/appstate/AppState.h"
#include "Classes/views/HVUINoTabBarController.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/EnvironmentTime.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace hv {

namespace {

constexpr TimeInterval kSleepRecheckDelay = 59;
constexpr TimeInterval kSleepSuspendTimeout = 530;
constexpr TimeInterval kSleepCheckCacheDelay = 1.0;
constexpr TimeInterval kSleepFindPlayerDelay = 9.0;
// HOVRA_FIND_PLAYER_TIME sets it: the program's scenarios on a busy machine
// may start slower than that, and would find the players popover over
// what they tap.
TimeInterval findPlayerDelay() {
    // Read once, at the first call; a later change of the variable has no effect in this run.
    static const TimeInterval delay = EnvironmentTime::read("HOVRA_FIND_PLAYER_TIME", kSleepFindPlayerDelay);
    return delay;
}
constexpr TimeInterval kSleepRetryDelay = 1.0;

NowPlayingViewController* sleepNowPlaying(const std::shared_ptr<ViewController>& screen) {
    // Null both for no screen and for a screen of another class, so callers need a single test.
    return dynamic_cast<NowPlayingViewController*>(screen.get());
}

bool sleepStreamConnected(HVServer* server) {
    return server && server->notificationStream() && server->notificationStream()->isConnected();
}

}  // namespace

bool Hovra4iPadAppDelegate::localPlayerPlays() {
    LocalPlayerControl* local = HVPlayer::localAudioController();
    return local && local->isPlaying();
}

void Hovra4iPadAppDelegate::didEnterBackground() {
    // Decides afresh after resigning: an application left in state 3 for its connection moves to
    // 2, 1 or -1 here.
    suspendApp(false);
    storeForNextRun();
    HVAlbums::clearImageStack();
}

void Hovra4iPadAppDelegate::willTerminate() {
    storeForNextRun();
    detachTwitter();
}

void Hovra4iPadAppDelegate::storeForNextRun() {
    storeTabState();
    HVAlbums::storeList();
    HVSortedAlbums::storeList();
    HVArtists::storeList();
    HVGenres::storeList();
    HVPlaylists::storeList();
    storeAppData();
}

void Hovra4iPadAppDelegate::didReceiveMemoryWarning() { HVJSONRPCRequest::collect_garbage(); }

// ----- Suspending and waking

void Hovra4iPadAppDelegate::suspendApp(bool keepConnectionAllowed) {
    HVLog("suspend App");
    if (NowPlayingViewController* nowPlaying = sleepNowPlaying(NPviewController_)) nowPlaying->suspend();
    NotificationCenter::defaultCenter().post(kSuspendNotification, this);
    // A negative startup volume means none is recorded. While the local player sounds, the volume
    // is left alone, as a change would be heard.
    if (startupVolume() >= 0 && !localPlayerPlays()) restoreStartupVolume();
    if (AppState::get("keepConnection").boolValue() && keepConnectionAllowed) {
        setSleepState(3);
        HVLog("keep Connection");
        avStartSilentPlayback(true);
        updateSleepState();
        // Returns before stopDiscovery(), so discovery goes on in this state.
        return;
    }
    stopDiscovery();
    // Playback is asked before tasks: with both going on the state is 2, and the tasks are looked
    // at again in forceSuspend().
    if (localPlayerPlays()) {
        HVLog("keep Running");
        setSleepState(2);
        HVServer::disconnectNonCurrentServers(true);
    } else if (hasRunningTask()) {
        HVLog("running Background Tasks");
        setSleepState(1);
        HVServer::disconnectNonCurrentServers(true);
        toggleKeepalive(true);
    } else {
        setSleepState(-1);
        HVServer::disconnectAllServers(true);
        toggleKeepalive(false);
        avStartSilentPlayback(false);
        BackgroundExecution::endReceivingRemoteControlEvents();
        HVLog("should Sleep now, bg time remaining: %f", BackgroundExecution::backgroundTimeRemaining());
        // Everything is closed down already, so no check is scheduled; updateSleepState() would
        // only run forceSuspend() over the same steps.
        return;
    }
    // State 1 is checked again like the others, so that a load that ends
    // without telling still lets the application sleep.
    updateSleepState();
}

void Hovra4iPadAppDelegate::wakeApp() {
    HVLog("wake App");
    cancelSleepChecks();
    // Comes first, so that a timeout armed while away cannot put the active application to sleep.
    setSleepState(0);
    activateAudioSoon_.schedule();
    HVPlayer::touchAllPlayersOnServers();
    if (discovery_) discovery_->callIfSuspended();
    HVUDAP::sharedUDAP().callDiscoveryIfSuspended();
    // The first activation follows the launch, which has started the preferences thread itself;
    // only later wakes start it again and reconnect the servers.
    if (startedBefore_) {
        startPrefsThread(true);
        HVServer::connectAllServers();
        checkCacheTimer_.cancel();
        // With no current server the cast is null too, so the check is scheduled and then waits
        // for a server to connect.
        if (!dynamic_cast<HVSqueezeNetwork*>(HVServer::currentServer())) checkCacheTimer_.schedule(kSleepCheckCacheDelay);
    }
    startedBefore_ = true;
    if (NowPlayingViewController* nowPlaying = sleepNowPlaying(NPviewController_)) nowPlaying->wakeup();
    NotificationCenter::defaultCenter().post(kWakeupNotification, this);
    findPlayerTimer_.schedule(findPlayerDelay());
    BackgroundExecution::beginReceivingRemoteControlEvents();
    handlePasteboardURL();
}

// ----- The sleep check

void Hovra4iPadAppDelegate::updateSleepState() {
    HVLog("update sleep state");
    switch (sleepState()) {
        case -1:
            forceSuspend();
            break;
        case 0:
            cancelSleepChecks();
            break;
        case 1:
            if (hasRunningTask()) {
                recheckLater();
            } else {
                timeoutArmed_ = false;
                forceSuspend();
            }
            break;
        case 2:
            localPlayerPlays() ? recheckLater() : armSuspendTimeout();
            break;
        case 3: {
            HVPlayer* current = HVPlayer::currentPlayer();
            // Any current player counts here, not just the local one. No current player counts as
            // not playing.
            current && current->mode() == "play" ? recheckLater() : armSuspendTimeout();
            break;
        }
        default:
            break;
    }
}

void Hovra4iPadAppDelegate::cancelSleepChecks() {
    forceSuspendTimer_.cancel();
    updateSleepStateTimer_.cancel();
    // Cleared together with the timer: left true, it would make armSuspendTimeout() return early
    // with no timeout running.
    timeoutArmed_ = false;
}

void Hovra4iPadAppDelegate::scheduleRecheck() {
    // Also drops an armed forced sleep, so a recheck starts the count over.
    cancelSleepChecks();
    updateSleepStateTimer_.schedule(kSleepRecheckDelay);
}

void Hovra4iPadAppDelegate::recheckLater() {
    scheduleRecheck();
    HVLog("check timeout launched");
}

void Hovra4iPadAppDelegate::armSuspendTimeout() {
    // Further checks without playback do not push the deadline back. If local playback stops right
    // after a check, the next one comes up to 59 s later and the sleep 530 s after that, at most
    // about 589 s in all.
    if (timeoutArmed_) return;
    forceSuspendTimer_.schedule(kSleepSuspendTimeout);
    HVLog("suspend timeout launched");
    timeoutArmed_ = true;
}

void Hovra4iPadAppDelegate::forceSuspend() {
    HVLog("force suspend");
    // Cleared before the branch below, so that updateSleepState() can arm a new timeout.
    timeoutArmed_ = false;
    // Tasks keep the application up while it is to stay up; asleep, there is
    // no other state to check and they hold nothing.
    if (hasRunningTask() && sleepState() != -1) {
        HVLog("running task... force Suspend sent to update");
        updateSleepState();
        return;
    }
    setSleepState(-1);
    if (startupVolume() >= 0) restoreStartupVolume();
    stopDiscovery();
    HVServer::disconnectAllServers(true);
    toggleKeepalive(false);
    avStartSilentPlayback(false);
    BackgroundExecution::endReceivingRemoteControlEvents();
    HVLog("should REALLY Sleep now, bg time remaining: %f", BackgroundExecution::backgroundTimeRemaining());
}

void Hovra4iPadAppDelegate::restoreStartupVolume() {
    // Callers make sure that a volume is recorded. An unchanged volume returns before the block on
    // updates is begun.
    if (SystemVolume::volume() == startupVolume()) return;
    NowPlayingViewController::beginBlockVolumeUpdates();
    SystemVolume::setVolume(startupVolume());
}

void Hovra4iPadAppDelegate::stopDiscovery() {
    if (discovery_) discovery_->cancel();
    HVUDAP::sharedUDAP().suspendUDAP();
    // checkCache() reschedules itself until the stream is connected, so it would go on every
    // second after the servers are disconnected.
    checkCacheTimer_.cancel();
}

// ----- Keep-alive

void Hovra4iPadAppDelegate::toggleKeepalive(bool on) {
    HovraAppAppDelegate::toggleKeepalive(on);
    // At most one background task is held, with bgTaskId_ as its record; repeated calls with the
    // same value neither begin nor end another.
    if (on && bgTaskId_ == BackgroundExecution::InvalidTask) {
        bgTaskId_ = BackgroundExecution::beginTask([this] { backgroundTimeExpired(); });
        HVLog("Background Task started: %u", bgTaskId_);
    } else if (!on && bgTaskId_ != BackgroundExecution::InvalidTask) {
        BackgroundExecution::endTask(bgTaskId_);
        HVLog("endBackgroundTask: %u", bgTaskId_);
        bgTaskId_ = BackgroundExecution::InvalidTask;
    }
}

void Hovra4iPadAppDelegate::backgroundTimeExpired() {
    HVLog("expirationHandler");
    // Cancelled first, so that forceSuspend() does not find them running and go back to checking.
    cancelRunningTasks();
    // The identifier is cleared before the task ends; otherwise toggleKeepalive(false), reached
    // through forceSuspend(), would end it a second time.
    BackgroundExecution::endTask(std::exchange(bgTaskId_, BackgroundExecution::InvalidTask));
    forceSuspend();
}

// ----- Remote control

void Hovra4iPadAppDelegate::takeRemoteControlEvents() {
    windowRemoteControl_ = SharedApplication::shared().setRemoteControlReceiver([this](const RemoteControlEvent& event) {
        // Looked up at each event, so a now-playing screen made or replaced later still receives
        // them.
        if (NowPlayingViewController* nowPlaying = sleepNowPlaying(NPviewController_))
            nowPlaying->remoteControlReceivedWithEvent(event);
    });
}

// While the application is active nothing sleeps, so there is nothing to
// keep running or to check.
void Hovra4iPadAppDelegate::rcWakeMe() {
    HVLog("wake App RC");
    if (sleepState() == 0) return;
    // Applies even when asleep: the application gets 59 s for playback to begin before the check
    // arms the timeout.
    setSleepState(2);
    scheduleRecheck();
}

void Hovra4iPadAppDelegate::rcSleepMe() {
    HVLog("sleep RC");
    if (sleepState() == 0) return;
    // Unlike rcWakeMe(), keeps the state and lets an armed timeout run on.
    updateSleepStateTimer_.schedule(kSleepRecheckDelay);
}

// ----- After a wake

void Hovra4iPadAppDelegate::checkCache() {
    if (sleepStreamConnected(HVServer::currentServer())) {
        HVArtists::artistsMaster()->refreshList(2);
    } else {
        checkCacheTimer_.schedule(kSleepRetryDelay);
    }
}

void Hovra4iPadAppDelegate::didAppFindPlayer() {
    // Ends an earlier wait, so that closing some later sheet does not start the timer again.
    findPlayerSheetWait_.reset();
    if (HVPlayer::currentPlayer()) return;
    if (tabBarController().modalViewController()) {
        findPlayerSheetWait_ = retryWhenSheetGone(findPlayerTimer_, kSleepRetryDelay);
        return;
    }
    if (auto* pad = dynamic_cast<HVNowPlayingPad*>(NPviewController_.get())) pad->showMultiPlayerScreen();
}

}  // namespace hv
