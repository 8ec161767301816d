#include "Platform/Audio/AudioSession.h"

#include <mutex>

#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

struct SessionState {
    std::mutex mutex;
    AudioSession::InterruptionListener listener;
    bool active = false;
};

SessionState& session() {
    static SessionState shared;
    return shared;
}

}  // namespace

int AudioSession::initialize(InterruptionListener listener) {
    std::lock_guard lock(session().mutex);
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

void AudioSession::raiseInterruption(uint32_t state) {
    RunLoop::main().post([state] {
        InterruptionListener listener;
        {
            std::lock_guard lock(session().mutex);
            listener = session().listener;
        }
        if (listener) listener(state);
    });
}

void AudioSession::resetForTesting() {
    std::lock_guard lock(session().mutex);
    session().listener = nullptr;
    session().active = false;
}

}  // namespace hv
