/*
 * Reads the monotonic clock as a single nanosecond count and converts host times to and from
 * nanoseconds through a static ratio, which both conversions make sure is set before they use it.
 */
#include "Classes/localplayer/CAHostTimeBase.h"

#include <time.h>

#include <mutex>

namespace hv {

uint32_t CAHostTimeBase::sToNanosNumerator_ = 1;
uint32_t CAHostTimeBase::sToNanosDenominator_ = 1;
bool CAHostTimeBase::sIsInited_ = false;

void CAHostTimeBase::Initialize() {
    // The monotonic clock counts nanoseconds: its ratio is 1/1.
    const uint32_t numer = 1;
    const uint32_t denom = 1;
    sToNanosNumerator_ = numer;
    sToNanosDenominator_ = denom;
    sIsInited_ = true;
}

// Threads racing for the first conversion wait here until one of them has set the ratio; an
// earlier direct Initialize() is not repeated.
void CAHostTimeBase::initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!sIsInited_) Initialize();
    });
}

uint64_t CAHostTimeBase::GetTheCurrentTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 5 ns give 2000000005; the seconds are widened to 64 bits before they are multiplied.
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

uint64_t CAHostTimeBase::GetCurrentTimeInNanos() { return ConvertToNanos(GetTheCurrentTime()); }

uint64_t CAHostTimeBase::ConvertToNanos(uint64_t hostTime) {
    initializeOnce();
    return uint64_t(double(hostTime) / sToNanosDenominator_ * sToNanosNumerator_);
}

uint64_t CAHostTimeBase::ConvertFromNanos(uint64_t nanos) {
    initializeOnce();
    return uint64_t(double(nanos) / sToNanosNumerator_ * sToNanosDenominator_);
}

}  // namespace hv
