#pragma once

#include <cstdint>

namespace hv {

// The host clock the player protocol counts in: the monotonic clock's ticks
// (CLOCK_MONOTONIC nanoseconds, the clock the audio output queue starts by),
// with conversions to and from nanoseconds through the clock's ratio. Any
// thread; the first use sets the ratio.
class CAHostTimeBase {
public:
    static void Initialize();
    static uint64_t GetTheCurrentTime();
    static uint64_t GetCurrentTimeInNanos();
    static uint64_t ConvertToNanos(uint64_t hostTime);
    static uint64_t ConvertFromNanos(uint64_t nanos);

private:
    static void initializeOnce();

    static uint32_t sToNanosNumerator_;
    static uint32_t sToNanosDenominator_;
    static bool sIsInited_;
};

}  // namespace hv
