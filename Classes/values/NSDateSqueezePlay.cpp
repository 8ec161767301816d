#include "NSDateSqueezePlay.h"

#include <cstdint>

#include "Platform/Foundation/Clock.h"

namespace hv {

namespace {

// 2001-01-01 00:00:00 UTC, the platform's reference date, in seconds since 1970.
constexpr double referenceDateSince1970 = 978307200.0;

}  // namespace

int getTicks() {
    auto milliseconds = int64_t((Clock::shared().date() - referenceDateSince1970) * 1000.0);
    return int(milliseconds % 0x7FFFFFFF);
}

}  // namespace hv
