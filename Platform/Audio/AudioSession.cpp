/*
 * Keeps the one process-wide audio session and passes its events on to those who listen. The
 * session's own state lies behind a mutex, whereas the delegate slot and the other-audio listeners
 * have no lock and are for the main thread. Interruptions and changes of other audio are posted to
 * the main run loop, where the callbacks run with the mutex released. Activation and buffer
 * duration are only remembered, and the category is accepted without effect.
 */
#include "Platform/Audio/AudioSession.h"

#include <map>
#include <mutex>

#include "Platform/Audio/AudioPlayer.h"
#include "Platform/Foundation/HookSlot.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

struct SessionState {
    std::mutex mutex;
    AudioSession::InterruptionListener listener;
    bool active = false;
    double preferredIOBufferDuration = 0;
    bool otherAudioIsPlaying = false;
};

SessionState& session() {
    static SessionState shared;
    return shared;
}

// The main thread's side: the delegate and the other-audio listeners.
HookSlot<AudioSessionDelegate*>& sessionDelegate() {
    static HookSlot<AudioSessionDelegate*> slot;
    return slot;
}

struct OtherAudioListeners {
    std::map<int, AudioSession::OtherAudioListener> listeners;
    // Only counts up, even across resetForTesting(), so an old token can never take out a later
    // listener.
    int lastId = 0;
    std::shared_ptr<int> life = std::make_shared<int>(0);
};

OtherAudioListeners& otherAudioListeners() {
    static OtherAudioListeners shared;
    return shared;
}

void tellOtherAudioListeners(bool playing) {
    // A listener may add or remove listeners while it runs; the copy keeps the iteration and the
    // function being called intact.
    std::map<int, AudioSession::OtherAudioListener> listeners = otherAudioListeners().listeners;
    for (const auto& [id, listener] : listeners) {
        // One taken out by an earlier one meanwhile hears nothing.
        if (otherAudioListeners().listeners.count(id)) listener(playing);
    }
}

}  // namespace

int AudioSession::initialize(InterruptionListener listener) {
    std::lock_guard lock(session().mutex);
    // An empty listener does not count as the first: a later call can still set one.
    if (session().listener) return AlreadyInitialized;
    session().listener = std::move(listener);
    return NoErr;
}

int AudioSession::setCategoryMediaPlayback() { return NoErr; }

int AudioSession::setActive(bool active) {
    std::lock_guard lock(session().mutex);
    session().active = active;
    return NoErr;
}

bool AudioSession::isActive() {
    std::lock_guard lock(session().mutex);
    return session().active;
}

int AudioSession::setPreferredIOBufferDuration(double seconds) {
    std::lock_guard lock(session().mutex);
    session().preferredIOBufferDuration = seconds;
    return NoErr;
}

double AudioSession::preferredIOBufferDuration() {
    std::lock_guard lock(session().mutex);
    return session().preferredIOBufferDuration;
}

Registration AudioSession::setDelegate(AudioSessionDelegate* delegate) { return sessionDelegate().install(delegate); }

void AudioSession::raiseInterruption(uint32_t state, uint32_t flags) {
    RunLoop::main().post([state, flags] {
        InterruptionListener listener;
        {
            std::lock_guard lock(session().mutex);
            // Copied under the lock and called outside it, since a listener that calls setActive()
            // or isActive() would otherwise lock the same mutex twice.
            listener = session().listener;
        }
        // Any state other than BeginInterruption is taken as the end.
        bool begins = state == BeginInterruption;
        // The players go first: at a begin they are paused before the listener and the delegate
        // hear of it, and at an end play() works again by the time they do.
        AudioPlayer::sessionInterrupted(begins);
        if (listener) listener(state);
        // Looked up only now, so a change of delegate made by the listener already counts.
        AudioSessionDelegate* delegate = sessionDelegate().get();
        if (!delegate) return;
        if (begins) {
            delegate->beginInterruption();
        } else {
            delegate->endInterruptionWithFlags(flags);
        }
    });
}

bool AudioSession::otherAudioIsPlaying() {
    std::lock_guard lock(session().mutex);
    return session().otherAudioIsPlaying;
}

void AudioSession::setOtherAudioIsPlaying(bool playing) {
    {
        std::lock_guard lock(session().mutex);
        // Setting the same value again posts nothing, so listeners hear changes only.
        if (session().otherAudioIsPlaying == playing) return;
        session().otherAudioIsPlaying = playing;
    }
    // The value travels with the task: a quick true and false reach the listeners as two calls, in
    // place of the latest value twice.
    RunLoop::main().post([playing] { tellOtherAudioListeners(playing); });
}

Registration AudioSession::addOtherAudioListener(OtherAudioListener listener) {
    int id = ++otherAudioListeners().lastId;
    otherAudioListeners().listeners[id] = std::move(listener);
    return Registration(otherAudioListeners().life, [id] { otherAudioListeners().listeners.erase(id); });
}

void AudioSession::resetForTesting() {
    {
        std::lock_guard lock(session().mutex);
        session().listener = nullptr;
        session().active = false;
        session().otherAudioIsPlaying = false;
    }
    otherAudioListeners().listeners.clear();
    // Runs at once on the calling thread, not through the run loop, and outside the lock because
    // player delegates may call back into the session.
    AudioPlayer::sessionInterrupted(false);
}

}  // namespace hv
