#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"

namespace hv {

class FrameEvent;

// The process's one source of frames: while a FrameEvent waits, frames come
// at the display's pace, from the display's own frame clock while a host
// attaches one (the GTK window's), else at most every kFrameInterval of
// Clock::shared(). A frame asked for after a pause comes on the loop's next
// turn, so what an input event changed shows at once. Nothing runs while
// nothing waits. Main thread only.
class FrameSource {
public:
    static constexpr double kFrameInterval = 1.0 / 60;

    static FrameSource& shared();

    // Until the token goes, frames come from the display's clock:
    // requestFrame asks it for its next frame, at which the host calls frame().
    [[nodiscard]] Registration attachDisplayClock(std::function<void()> requestFrame);
    // Runs the events that waited for this frame: the motion phase, then the
    // display phase.
    void frame();

    // For FrameEvent.
    void add(FrameEvent& event);
    void remove(FrameEvent& event);

private:
    FrameSource();
    std::deque<FrameEvent*>& waitingFor(const FrameEvent& event);
    void runPhase(std::deque<FrameEvent*>& events);
    bool hasWaiting() const;
    void requestFrame();
    TimeInterval nextFrameTime() const;
    void detachDisplayClock(uint64_t id);

    // By phase, in the order the phases run.
    std::array<std::deque<FrameEvent*>, 2> waiting_;
    uint64_t pass_ = 0;
    bool inFrame_ = false;
    TimeInterval lastFrame_;
    TimerEvent tick_;
    std::function<void()> displayClock_;
    uint64_t displayClockId_ = 0;
    bool displayClockAsked_ = false;
};

}  // namespace hv
