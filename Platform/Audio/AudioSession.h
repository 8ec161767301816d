#pragma once

#include <cstdint>
#include <functional>

namespace hv {

// The process's audio session: a playback category, activation, and the
// begin and end of interruptions (another program taking the sound). The
// first initialisation's listener is kept; interruptions reach it on the
// main run loop. Linux raises none of its own; tests raise them. Any thread.
class AudioSession {
public:
    enum InterruptionState : uint32_t { EndInterruption = 0, BeginInterruption = 1 };
    enum Status : int { NoErr = 0, AlreadyInitialized = 0x696e6974 };  // 'init'
    using InterruptionListener = std::function<void(uint32_t state)>;

    static int initialize(InterruptionListener listener);
    static int setCategoryMediaPlayback();
    static int setActive(bool active);
    static bool isActive();
    // Hands the interruption to the listener on the main run loop.
    static void raiseInterruption(uint32_t state);
    // Forgets the listener, for a fresh process state in tests.
    static void resetForTesting();
};

}  // namespace hv
