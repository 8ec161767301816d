/*
 * Keeps a silent track playing under the application's audio session and carries playback over
 * interruptions. activateAudio sets up the session and starts the silence; if other audio is
 * playing, a listener waits and playIfNeeded tries again. beginInterruption pauses a playing
 * player and notes its id, which either end handler passes to resumePlayPause, and that retries
 * until the player is reachable or time runs out. Apart from this, a failed move of the local
 * player is turned into an alert.
 */
#include "Hovra4iPadAppDelegate.h"

#include "Classes/localplayer/SqueezeController.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/LocalPlayerControl.h"
#include "Classes/appstate/AppState.h"
#include "Classes/views/HVShowAlert.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Audio/SystemVolume.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/Bundle.h"

namespace hv {

namespace {

constexpr double kAudioIOBufferDuration = 0.093;
constexpr TimeInterval kAudioActivationTime = 0.1;
constexpr TimeInterval kAudioResumeRetry = 1.0;
constexpr TimeInterval kAudioResumeGiveUp = 10;

// A player can play again once its server's stream is up, and the local
// player once it is connected itself too.
bool audioPlayerReachable(HVPlayer& player) {
    HVServer* server = player.server();
    if (!server || !server->notificationStream() || !server->notificationStream()->isConnected()) return false;
    if (!player.isMyself()) return true;
    LocalPlayerControl* local = HVPlayer::localAudioController();
    return local && local->connected();
}

}  // namespace

Registration Hovra4iPadAppDelegate::tellFailedPlayerMoves() {
    return NotificationCenter::defaultCenter().addObserver(
        this, SqueezeController::kMoveFailedNotification, nullptr, [](const Notification& notification) {
            std::string address = notification.userInfo["server"].stringValue();
            std::shared_ptr<HVServer> target = HVServer::findServerByIP(Value(address));
            // An unknown server is named by its address. With target Den and current server
            // Kitchen the text ends "could not connect to Den and stays with Kitchen."; without a
            // current server it stops after Den.
            std::string message = "This device's player could not connect to " + (target ? target->name() : address);
            if (HVServer* current = HVServer::currentServer()) message += " and stays with " + current->name();
            HVShowAlert("Player Not Moved", message + ".", "OK");
        });
}

void Hovra4iPadAppDelegate::activateAudio() {
    if (localPlayerPlays()) return;
    if (HVPlayer::localAudioController()) setStartupVolume(SystemVolume::volume());
    registerAudioSession();
    avStartSilentPlayback(true);
    stopSilenceTimer_.schedule(kAudioActivationTime);
}

// May be called again: the session settings are applied anew, while an existing silent player is
// kept. If making the player failed, the next call tries once more.
void Hovra4iPadAppDelegate::registerAudioSession() {
    audioSessionDelegate_ = AudioSession::setDelegate(this);
    AudioSession::setCategoryMediaPlayback();
    AudioSession::setPreferredIOBufferDuration(kAudioIOBufferDuration);
    if (silentPlayer_) return;
    ErrorPtr error;
    silentPlayer_ = AudioPlayer::createWithContentsOfFile(Bundle::resourcePath("silence.mp3"), &error);
    if (!silentPlayer_) HVLog("%s", error->localizedDescription().c_str());
}

// While other audio plays the silence waits for it to end.
void Hovra4iPadAppDelegate::avStartSilentPlayback(bool start) {
    if (!start) {
        if (silentPlayer_) silentPlayer_->stop();
        HVLog("avPlayer Stop");
        return;
    }
    if (AudioSession::otherAudioIsPlaying()) {
        otherAudioListener_ = AudioSession::addOtherAudioListener([this](bool playing) {
            if (!playing) playIfNeeded();
        });
    } else {
        bool wasPlaying = silentPlayer_ && silentPlayer_->isPlaying();
        if (silentPlayer_ && !wasPlaying) {
            silentPlayer_->setDelegate(this);
            // A negative count repeats the track until it is stopped.
            silentPlayer_->setNumberOfLoops(-1);
        }
        // The order matters: play() is reached only with a player that is not yet playing. The log
        // line therefore covers a missing player and a refused start, both with state 0, and a
        // player already running, with state 1.
        if (!silentPlayer_ || wasPlaying || !silentPlayer_->play())
            HVLog("_av_player start failed! playing state: %d", int(wasPlaying));
    }
    HVLog("avPlayer Start");
}

void Hovra4iPadAppDelegate::playIfNeeded() {
    // In other sleep states the listener stays in place, so the next end of other audio asks
    // again.
    if (sleepState() != 1 && sleepState() != 3) return;
    // Must come before the restart, which may install a new listener if other audio has begun
    // again; resetting afterwards would remove that one.
    otherAudioListener_.reset();
    avStartSilentPlayback(true);
}

void Hovra4iPadAppDelegate::audioPlayerDidFinishPlaying(AudioPlayer& player, bool) {
    player.setCurrentTime(0);
    if (sleepState() == 1 || sleepState() == 3) player.play();
}

void Hovra4iPadAppDelegate::audioPlayerDecodeErrorDidOccur(AudioPlayer&, const Error& error) {
    HVLog("ERROR IN DECODE: %s\n", error.description().c_str());
}

void Hovra4iPadAppDelegate::audioPlayerEndInterruption(AudioPlayer& player) {
    if (sleepState() == 1 || sleepState() == 3) player.play();
}

// ----- Interruptions

HVPlayer* Hovra4iPadAppDelegate::playerToPauseOnInterruption() const {
    // When this device itself is playing, its player is paused whatever pauseOnCall says; the
    // setting decides only about the current player otherwise.
    if (localPlayerPlays()) return HVPlayer::findPlayer(MAC());
    if (AppState::get("pauseOnCall").boolValue()) return HVPlayer::currentPlayer();
    return nullptr;
}

void Hovra4iPadAppDelegate::beginInterruption() {
    HVPlayer* player = playerToPauseOnInterruption();
    // Only a player in mode "play" is noted, so one that was already paused is not started when
    // the interruption ends. The id is kept instead of the pointer because the player may be gone
    // by then.
    interruptedPlayback_ = player && player->mode() == "play";
    interruptedPlayerId_ = interruptedPlayback_ ? player->playerID() : "";
    if (interruptedPlayback_) player->doPlayPause(false);
}

void Hovra4iPadAppDelegate::endInterruptionWithFlags(uint32_t flags) {
    if (!interruptedPlayback_) return;
    // Cleared before the flags are looked at, so if both end handlers run for one interruption,
    // the second does nothing.
    interruptedPlayback_ = false;
    if ((flags & AudioSession::ShouldResume) && HVPlayer::findPlayer(interruptedPlayerId_))
        resumePlayPause(interruptedPlayerId_);
}

// The flag goes either way: a player gone meanwhile is not waited for.
void Hovra4iPadAppDelegate::endInterruption() {
    if (!interruptedPlayback_) return;
    interruptedPlayback_ = false;
    if (HVPlayer::findPlayer(interruptedPlayerId_)) resumePlayPause(interruptedPlayerId_);
}

// Each try looks the player up again: it may have gone in the meantime.
void Hovra4iPadAppDelegate::resumePlayPause(const std::string& playerId) {
    // A new call takes over from a retry still waiting, so two chains of tries never run side by
    // side.
    resumeTimer_.cancel();
    HVPlayer* player = HVPlayer::findPlayer(playerId);
    if (player && audioPlayerReachable(*player)) {
        player->doPlayPause(true);
        resumeStart_.reset();
        return;
    }
    TimeInterval now = Clock::shared().now();
    // The first failed try starts the clock; later ones measure against it.
    if (!resumeStart_) resumeStart_ = now;
    // A player that is gone ends the tries at once. The limit itself still allows another: a
    // failure at exactly 10 s schedules a try, one at 11 s gives up.
    if (!player || now - *resumeStart_ > kAudioResumeGiveUp) {
        resumeStart_.reset();
        return;
    }
    resumingPlayerId_ = playerId;
    resumeTimer_.schedule(kAudioResumeRetry);
}

}  // namespace hv
