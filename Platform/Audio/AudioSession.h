#pragma once

#include <cstdint>
#include <functional>

#include "Platform/Foundation/Registration.h"

namespace hv {

// What the session tells its delegate, on the main run loop: another
// program took the sound, and gave it back (with ShouldResume when playback
// that was interrupted may go on). A delegate that does not read the flags
// hears the end as endInterruption.
class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
    virtual void endInterruptionWithFlags(uint32_t /*flags*/) { endInterruption(); }
};

// The process's audio session: a playback category, activation, and the
// begin and end of interruptions (another program taking the sound). The
// first initialisation's listener is kept, and a delegate may be set
// besides; interruptions reach both, and the audio players, on the main run
// loop. Linux raises none of its own: a driver (the script, a test) raises
// them. Whether other audio plays is false unless a test says otherwise;
// its listeners hear each change on the main run loop. Any thread, but for
// the delegate and the listeners, which belong to the main thread.
class AudioSession {
public:
    enum InterruptionState : uint32_t { EndInterruption = 0, BeginInterruption = 1 };
    enum InterruptionFlags : uint32_t { ShouldResume = 1 };
    enum Status : int { NoErr = 0, AlreadyInitialized = 0x696e6974 };  // 'init'
    using InterruptionListener = std::function<void(uint32_t state)>;
    using OtherAudioListener = std::function<void(bool otherAudioIsPlaying)>;

    static int initialize(InterruptionListener listener);
    static int setCategoryMediaPlayback();
    static int setActive(bool active);
    static bool isActive();
    static int setPreferredIOBufferDuration(double seconds);
    static double preferredIOBufferDuration();
    // The token takes the delegate out again.
    [[nodiscard]] static Registration setDelegate(AudioSessionDelegate* delegate);

    // Hands the interruption to the listener, the delegate and the audio
    // players on the main run loop; flags go with its end.
    static void raiseInterruption(uint32_t state, uint32_t flags = 0);
    static void beginInterruption() { raiseInterruption(BeginInterruption); }
    static void endInterruption(bool shouldResume) {
        raiseInterruption(EndInterruption, shouldResume ? uint32_t(ShouldResume) : 0u);
    }

    static bool otherAudioIsPlaying();
    static void setOtherAudioIsPlaying(bool playing);
    // The token takes the listener out again.
    [[nodiscard]] static Registration addOtherAudioListener(OtherAudioListener listener);

    // Forgets the listeners and the delegate and ends an interruption, for a
    // fresh process state in tests.
    static void resetForTesting();
};

}  // namespace hv
