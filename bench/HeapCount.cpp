/*
 * Defines the binary's own malloc family, each function forwarding to glibc's __libc_ counterpart
 * and adjusting a per-thread total on the way, which start() zeroes and bytes() reads.
 */
#include "HeapCount.h"

#include <malloc.h>

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

thread_local bool counting = false;
thread_local int64_t counted = 0;

void* added(void* block) {
    // The usable size, often above the requested one, can be asked again at free, so both sides
    // match without storing sizes.
    if (counting && block) counted += int64_t(malloc_usable_size(block));
    return block;
}

void removed(void* block) {
    // Blocks obtained before start() are subtracted too, so the total can go negative.
    if (counting && block) counted -= int64_t(malloc_usable_size(block));
}

}  // namespace

void HeapCount::start() {
    counted = 0;
    counting = true;
}

int64_t HeapCount::bytes() { return counted; }

void HeapCount::stop() { counting = false; }

extern "C" {

void* malloc(size_t size) { return added(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) { return added(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) {
    // Measured first, because the block may be gone once __libc_realloc returns.
    removed(block);
    return added(__libc_realloc(block, size));
}

void free(void* block) {
    removed(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) { return added(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) { return added(__libc_memalign(alignment, size)); }

int posix_memalign(void** block, size_t alignment, size_t size) {
    *block = added(__libc_memalign(alignment, size));
    return *block || size == 0 ? 0 : 12;  // ENOMEM
}

}  // extern "C"
