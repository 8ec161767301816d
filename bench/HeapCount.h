#pragma once

#include <cstdint>

// What the calling thread holds from the C library (the usable size of each
// block it has been handed) between start() and the reads, counted by the
// benchmark binary's own malloc entry points. Only the thread that called
// start() counts, so the other benchmarks run at full speed.
namespace HeapCount {

void start();
int64_t bytes();
void stop();

}  // namespace HeapCount
