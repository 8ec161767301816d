#pragma once

#include <cstdint>
#include <functional>

namespace hv {

// A call at the next frame of the FrameSource, a member of the object that
// uses it: scheduling it while pending changes nothing, cancelling or
// destroying it (also from inside its own callback) means it does not run.
// What moves steps in the motion phase; the windows show in the display
// phase of the same frame, so a frame shows where things moved to in it.
// Something that goes on moving schedules its event again from its
// callback. Main thread only.
class FrameEvent {
public:
    enum class Phase { Motion, Display };

    explicit FrameEvent(std::function<void()> callback, Phase phase = Phase::Motion);
    ~FrameEvent();
    FrameEvent(const FrameEvent&) = delete;
    FrameEvent& operator=(const FrameEvent&) = delete;

    void schedule();
    void cancel();
    bool isPending() const { return queued_; }

private:
    friend class FrameSource;

    std::function<void()> callback_;
    Phase phase_;
    bool queued_ = false;
    // The frame source's pass it was scheduled in: it runs in a later one.
    uint64_t pass_ = 0;
};

}  // namespace hv
