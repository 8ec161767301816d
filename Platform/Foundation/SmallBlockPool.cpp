#include "SmallBlockPool.h"

#include <cstdint>

namespace hv::SmallBlockPool {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define HOVRA_SMALL_BLOCK_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOVRA_SMALL_BLOCK_POOL 0
#endif
#endif
#ifndef HOVRA_SMALL_BLOCK_POOL
#define HOVRA_SMALL_BLOCK_POOL 1
#endif

// Under the address sanitizer every block comes from the system allocator,
// so that it sees each use after free.
#if HOVRA_SMALL_BLOCK_POOL
constexpr size_t kGranule = 16;
constexpr size_t kClasses = 16;               // blocks of up to 256 bytes
constexpr size_t kKeptBytesPerClass = 256 * 1024;

struct Block {
    Block* next;
};

// Plain data, so a block freed while the thread is already being torn down
// (a static value dropped at exit) still finds the lists; the drainer empties
// them when the thread ends and closes them for good.
struct Lists {
    Block* heads[kClasses];
    size_t counts[kClasses];
    bool closed;
};

thread_local Lists lists;

struct Drainer {
    ~Drainer() {
        for (size_t index = 0; index < kClasses; ++index) {
            while (Block* block = lists.heads[index]) {
                lists.heads[index] = block->next;
                ::operator delete(block);
            }
            lists.counts[index] = 0;
        }
        lists.closed = true;
    }
};

thread_local Drainer drainer;

size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
#endif

}  // namespace

void* allocate(size_t size) {
#if HOVRA_SMALL_BLOCK_POOL
    size_t index = classOf(size);
    if (index < kClasses && !lists.closed) {
        (void)&drainer;  // registers the drainer for this thread
        if (Block* block = lists.heads[index]) {
            lists.heads[index] = block->next;
            --lists.counts[index];
            return block;
        }
        return ::operator new((index + 1) * kGranule);
    }
#endif
    return ::operator new(size);
}

void release(void* block, size_t size) {
#if HOVRA_SMALL_BLOCK_POOL
    size_t index = classOf(size);
    if (index < kClasses && !lists.closed && lists.counts[index] * (index + 1) * kGranule < kKeptBytesPerClass) {
        lists.heads[index] = new (block) Block{lists.heads[index]};
        ++lists.counts[index];
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}

}  // namespace hv::SmallBlockPool
