#pragma once

#include <cstddef>

namespace hv {

// The bytes the process's heap holds now (allocated and not yet freed):
// the sanitizer's own count where AddressSanitizer serves the heap, else
// the C library's. For tests that bound what a piece of work may hold.
size_t heapInUse();

}  // namespace hv
