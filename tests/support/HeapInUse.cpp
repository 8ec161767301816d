/*
 * Chooses the heap counter at compile time, since AddressSanitizer shows itself through
 * __has_feature in Clang and through __SANITIZE_ADDRESS__ in GCC.
 */
#include "tests/support/HeapInUse.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOVRA_HEAP_OF_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOVRA_HEAP_OF_ASAN 1
#endif

#ifdef HOVRA_HEAP_OF_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace hv {

size_t heapInUse() {
#ifdef HOVRA_HEAP_OF_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 counts = mallinfo2();
    // uordblks leaves out blocks served by mmap, so large allocations count through hblkhd.
    return counts.uordblks + counts.hblkhd;
#endif
}

}  // namespace hv
