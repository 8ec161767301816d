#pragma once

namespace hv {

// A wrapping millisecond tick count for protocol time stamps: milliseconds
// since 2001-01-01 00:00:00 UTC on the shared clock, modulo 0x7FFFFFFF. Any
// thread.
int getTicks();

}  // namespace hv
