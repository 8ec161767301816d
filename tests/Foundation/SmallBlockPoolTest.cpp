#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Foundation/SmallBlockPool.h"

namespace hv {
namespace {

using Blocks = std::vector<std::pair<void*, size_t>>;

// Blocks of every size, each filled with a byte of its own.
Blocks allocateMixed(size_t totalBytes) {
    Blocks blocks;
    for (size_t i = 0, used = 0; used < totalBytes; ++i) {
        size_t size = 1 + (i * 37) % 256;
        void* block = SmallBlockPool::allocate(size);
        std::memset(block, int(i % 251), size);
        blocks.emplace_back(block, size);
        used += size;
    }
    return blocks;
}

bool intact(const Blocks& blocks, size_t first = 0, size_t step = 1) {
    for (size_t i = first; i < blocks.size(); i += step) {
        auto* bytes = static_cast<const unsigned char*>(blocks[i].first);
        for (size_t at = 0; at < blocks[i].second; ++at)
            if (bytes[at] != i % 251) return false;
    }
    return true;
}

void releaseAll(const Blocks& blocks, size_t first = 0, size_t step = 1) {
    for (size_t i = first; i < blocks.size(); i += step) SmallBlockPool::release(blocks[i].first, blocks[i].second);
}

TEST(SmallBlockPoolTest, AThreadGivesItsSlabsBackOnceALargeTreeIsGone) {
    std::thread([] {
        Blocks blocks = allocateMixed(4 << 20);
        EXPECT_TRUE(intact(blocks));
        releaseAll(blocks);
        EXPECT_LE(SmallBlockPool::heldBytes(), size_t(128 << 10));
        // What is kept still serves the next tree.
        Blocks again = allocateMixed(1 << 20);
        EXPECT_TRUE(intact(again));
        releaseAll(again);
        EXPECT_LE(SmallBlockPool::heldBytes(), size_t(128 << 10));
    }).join();
}

// A thread whose trees another thread frees (a reply read on a worker, shown
// on the main thread) takes its emptied slabs back instead of growing.
TEST(SmallBlockPoolTest, SlabsEmptiedByAnotherThreadGoBackToTheirOwner) {
    std::thread([] {
        for (int round = 0; round < 20; ++round) {
            Blocks blocks = allocateMixed(1 << 20);
            std::thread([&] {
                EXPECT_TRUE(intact(blocks));
                releaseAll(blocks);
            }).join();
        }
        EXPECT_LE(SmallBlockPool::heldBytes(), size_t(3 << 20));
    }).join();
}

// A thread that still holds some blocks (values it keeps) gives the slabs of
// a freed tree back by its next request, also when another thread freed part
// of the tree; the slabs it keeps serve the next tree intact.
TEST(SmallBlockPoolTest, AThreadThatKeepsSomeBlocksGivesTheRestBackByItsNextRequest) {
    std::thread([] {
        Blocks kept = allocateMixed(8 << 10);
        for (bool partlyElsewhere : {false, true}) {
            Blocks tree = allocateMixed(2 << 20);
            if (partlyElsewhere) std::thread([&] { releaseAll(tree, 0, 2); }).join();
            releaseAll(tree, partlyElsewhere ? 1 : 0, partlyElsewhere ? 2 : 1);
            Blocks next = allocateMixed(1 << 10);
            EXPECT_LE(SmallBlockPool::heldBytes(), size_t(128 << 10)) << partlyElsewhere;
            EXPECT_TRUE(intact(next));
            releaseAll(next);
        }
        EXPECT_TRUE(intact(kept));
        releaseAll(kept);
    }).join();
}

TEST(SmallBlockPoolTest, BlocksOutliveTheThreadThatCarvedThem) {
    Blocks blocks;
    std::thread([&] {
        blocks = allocateMixed(512 << 10);
        Blocks freedHere = allocateMixed(256 << 10);
        releaseAll(freedHere, 0, 2);
        releaseAll(freedHere, 1, 2);
    }).join();
    // The C library reuses whatever a slab gave back too early.
    std::vector<std::unique_ptr<char[]>> reuse;
    for (int i = 0; i < 256; ++i) {
        reuse.emplace_back(new char[4096]);
        std::memset(reuse.back().get(), 0xEE, 4096);
    }
    EXPECT_TRUE(intact(blocks));
    releaseAll(blocks, 0, 2);
    EXPECT_TRUE(intact(blocks, 1, 2));
    releaseAll(blocks, 1, 2);
}

// The last block of a slab freed on another thread just after the slab's
// thread, ending, gave the slab up: the slab goes back once, and the ending
// thread reads nothing of it once another may have freed it (the thread
// sanitizer saw it read the slab's count after handing it over).
TEST(SmallBlockPoolTest, ALastBlockFreedAsItsThreadEndsGivesTheSlabBackOnce) {
    // Made before the pool's end of thread, so undone after it; a relaxed
    // flag, so that nothing but the pool orders the two threads.
    struct AfterThePool {
        std::atomic<bool>* ended = nullptr;
        ~AfterThePool() {
            if (ended) ended->store(true, std::memory_order_relaxed);
        }
    };
    std::atomic<bool> ended{false};
    std::atomic<void*> block{nullptr};
    std::thread carver([&] {
        thread_local AfterThePool after;
        after.ended = &ended;
        block.store(SmallBlockPool::allocate(64), std::memory_order_release);
    });
    while (!ended.load(std::memory_order_relaxed)) std::this_thread::yield();
    SmallBlockPool::release(block.load(std::memory_order_acquire), 64);
    carver.join();
}

}  // namespace
}  // namespace hv
