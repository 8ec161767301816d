#include "SmallBlockPool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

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
constexpr size_t kGranule = 8;
constexpr size_t kClasses = 32;  // blocks of up to 256 bytes
constexpr size_t kSlabBytes = 4096;  // a small tree holds little more than it needs
constexpr size_t kSweepFloor = 64 * 1024;
// Empty slabs a thread keeps for its next tree once all its blocks are free.
constexpr size_t kSpareSlabs = kSweepFloor / kSlabBytes;
// Set in a slab's state once no thread carves from it or keeps its blocks:
// from then on the state counts the blocks still in use, down to 0, and
// whoever frees the last one gives the slab back.
constexpr uint64_t kOrphaned = uint64_t(1) << 63;
constexpr uint64_t kCountMask = kOrphaned - 1;

struct Lists;

// The head of a slab, at its start; the slab is aligned to its size, so a
// block finds it by masking its address. Only its carver counts what it hands
// out and takes back, so the common paths need no atomic operation; other
// threads count their frees in `state`, which the carver reads once it is
// done with the slab, when it turns the state into the count of blocks in use.
struct Slab {
    std::atomic<uint64_t> state{0};  // frees by other threads; once kOrphaned, blocks in use
    std::atomic<Lists*> owner;
    Slab* next = nullptr;
    uint64_t taken = 0;  // blocks handed out minus those its carver took back
    bool dying = false;
    bool countedIdle = false;  // in Lists::idleSlabs: emptied by its carver's frees

    bool idle() const { return taken == (state.load(std::memory_order_acquire) & kCountMask); }
};

constexpr size_t kSlabHead = (sizeof(Slab) + 15) / 16 * 16;

struct Block {
    Block* next;
};

// Plain data, so a block freed while the thread is already being torn down
// (a static value dropped at exit) still finds the lists; the drainer
// orphans the thread's slabs when it ends and closes the lists for good.
struct Lists {
    Block* heads[kClasses];
    char* carve;
    char* carveEnd;
    Slab* carving;
    Slab* slabs;
    size_t slabCount;
    Slab* spares;  // empty slabs, not in `slabs`
    size_t spareCount;
    size_t slabsSinceLook;  // slabs started since the last look for idle ones
    size_t freeBytes;
    size_t idleSlabs;  // slabs emptied by this thread's frees (those emptied elsewhere are missed)
    bool sweepDue;
    bool closed;
};

thread_local Lists lists;

size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
size_t blockBytes(size_t index) { return (index + 1) * kGranule; }
Slab* slabOf(void* block) { return reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(block) & ~(kSlabBytes - 1)); }

Slab* makeSlab(Lists* owner) {
    void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!memory) throw std::bad_alloc();
    auto* slab = new (memory) Slab;
    slab->owner.store(owner, std::memory_order_relaxed);
    return slab;
}

void freeSlab(Slab* slab) {
    slab->~Slab();
    std::free(slab);
}

// Marks a slab that its carver has left; frees it at once when no block of
// it is in use. Once it is marked another thread may free its last block and
// the slab with it: nothing of the slab is read after the mark.
void orphan(Slab* slab) {
    slab->owner.store(nullptr, std::memory_order_relaxed);
    uint64_t taken = slab->taken;
    uint64_t freedElsewhere = slab->state.load(std::memory_order_relaxed);
    uint64_t inUse;
    do {
        inUse = taken - freedElsewhere;
    } while (!slab->state.compare_exchange_weak(freedElsewhere, kOrphaned | inUse, std::memory_order_acq_rel));
    if (inUse == 0) freeSlab(slab);
}

// The state alone says who frees the slab: the thread that brings an
// orphaned slab's count of blocks in use to 0.
void releaseElsewhere(Slab* slab) {
    uint64_t before = slab->state.load(std::memory_order_relaxed);
    uint64_t after;
    do {
        after = (before & kOrphaned) ? before - 1 : before + 1;
    } while (!slab->state.compare_exchange_weak(before, after, std::memory_order_acq_rel));
    if (after == kOrphaned) freeSlab(slab);
}

// Carving for threads whose lists are closed (allocations made while the
// thread is torn down): shared slabs that nobody owns.
struct ClosedCarver {
    std::mutex mutex;
    Slab* slab = nullptr;
    char* carve = nullptr;
    char* carveEnd = nullptr;

    void* allocate(size_t bytes) {
        std::lock_guard lock(mutex);
        if (size_t(carveEnd - carve) < bytes) {
            if (slab) orphan(slab);
            slab = makeSlab(nullptr);
            carve = reinterpret_cast<char*>(slab) + kSlabHead;
            carveEnd = reinterpret_cast<char*>(slab) + kSlabBytes;
        }
        ++slab->taken;
        void* block = carve;
        carve += bytes;
        return block;
    }
};

ClosedCarver& closedCarver() {
    static ClosedCarver* carver = new ClosedCarver;  // outlives every thread's teardown
    return *carver;
}

// Gives back every slab of this thread with no block in use: drops their
// blocks from the lists first, then the slabs themselves.
void sweep() {
    for (Slab* slab = lists.slabs; slab; slab = slab->next)
        slab->dying = slab->idle();
    lists.freeBytes = 0;
    for (size_t index = 0; index < kClasses; ++index) {
        Block** link = &lists.heads[index];
        while (Block* block = *link) {
            if (slabOf(block)->dying) {
                *link = block->next;
            } else {
                lists.freeBytes += blockBytes(index);
                link = &block->next;
            }
        }
    }
    Slab** link = &lists.slabs;
    while (Slab* slab = *link) {
        if (!slab->dying) {
            link = &slab->next;
            continue;
        }
        *link = slab->next;
        --lists.slabCount;
        if (slab == lists.carving) lists.carving = nullptr, lists.carve = lists.carveEnd = nullptr;
        freeSlab(slab);
    }
    lists.idleSlabs = 0;
    lists.sweepDue = false;
}

// Sweeping when idle slabs hold half of what sits freed keeps its cost
// proportional to what it gives back.
bool worthSweeping() {
    size_t idleBytes = lists.idleSlabs * kSlabBytes;
    return idleBytes > kSweepFloor && 2 * idleBytes > lists.freeBytes;
}

bool hasIdleSlab() {
    for (Slab* slab = lists.slabs; slab; slab = slab->next)
        if (slab->idle()) return true;
    return false;
}

// No block of a spare is in use, so no other thread touches its counts.
Slab* takeSpare() {
    Slab* slab = lists.spares;
    if (!slab) return nullptr;
    lists.spares = slab->next;
    --lists.spareCount;
    slab->state.store(0, std::memory_order_relaxed);
    slab->taken = 0;
    slab->countedIdle = false;
    return slab;
}

// Once no block of the thread is in use (its tree is gone), its lists are
// dropped whole and its slabs given back, a few kept as spares for the next
// tree: no walk through the freed blocks.
void giveBackAll() {
    for (Block*& head : lists.heads) head = nullptr;
    lists.freeBytes = 0;
    lists.idleSlabs = 0;
    lists.sweepDue = false;
    lists.carving = nullptr;
    lists.carve = lists.carveEnd = nullptr;
    Slab* slab = lists.slabs;
    lists.slabs = nullptr;
    lists.slabCount = 0;
    while (slab) {
        Slab* next = slab->next;
        if (lists.spareCount < kSpareSlabs) {
            slab->next = lists.spares;
            lists.spares = slab;
            ++lists.spareCount;
        } else {
            freeSlab(slab);
        }
        slab = next;
    }
}

// A new slab to carve from. Slabs emptied by other threads' frees go back
// first, so a thread whose trees are freed elsewhere does not grow for ever;
// it looks for them once its slabs have grown by a quarter, which keeps the
// look's cost per slab constant.
void startSlab() {
    if (++lists.slabsSinceLook > lists.slabCount / 4) {
        lists.slabsSinceLook = 0;
        if (hasIdleSlab()) sweep();
    }
    Slab* slab = takeSpare();
    if (!slab) slab = makeSlab(&lists);
    slab->next = lists.slabs;
    lists.slabs = slab;
    ++lists.slabCount;
    lists.carving = slab;
    lists.carve = reinterpret_cast<char*>(slab) + kSlabHead;
    lists.carveEnd = reinterpret_cast<char*>(slab) + kSlabBytes;
}

void takeFrom(Slab* slab) {
    if (slab->countedIdle) {
        slab->countedIdle = false;
        --lists.idleSlabs;
    }
    ++slab->taken;
}

struct Drainer {
    ~Drainer() {
        lists.closed = true;
        for (Block*& head : lists.heads) head = nullptr;
        Slab* slab = lists.slabs;
        lists.slabs = lists.carving = nullptr;
        lists.slabCount = 0;
        while (slab) {
            Slab* next = slab->next;
            orphan(slab);
            slab = next;
        }
        while (Slab* spare = lists.spares) {
            lists.spares = spare->next;
            freeSlab(spare);
        }
        lists.spareCount = 0;
    }
};

thread_local Drainer drainer;
#endif

}  // namespace

void* allocate(size_t size) {
#if HOVRA_SMALL_BLOCK_POOL
    size_t index = classOf(size);
    if (index < kClasses) {
        if (lists.closed) return closedCarver().allocate(blockBytes(index));
        (void)&drainer;  // registers the drainer for this thread
        if (lists.sweepDue) sweep();
        if (Block* block = lists.heads[index]) {
            lists.heads[index] = block->next;
            lists.freeBytes -= blockBytes(index);
            takeFrom(slabOf(block));
            return block;
        }
        if (size_t(lists.carveEnd - lists.carve) < blockBytes(index)) startSlab();
        void* block = lists.carve;
        lists.carve += blockBytes(index);
        takeFrom(lists.carving);
        return block;
    }
#endif
    return ::operator new(size);
}

void release(void* block, size_t size) {
#if HOVRA_SMALL_BLOCK_POOL
    size_t index = classOf(size);
    if (index < kClasses) {
        Slab* slab = slabOf(block);
        if (slab->owner.load(std::memory_order_relaxed) != &lists) {
            releaseElsewhere(slab);
            return;
        }
        lists.heads[index] = new (block) Block{lists.heads[index]};
        lists.freeBytes += blockBytes(index);
        --slab->taken;
        if (slab->idle()) {
            slab->countedIdle = true;
            if (++lists.idleSlabs == lists.slabCount) {
                giveBackAll();
                return;
            }
        }
        // Sweeping waits for the thread's next request: a tree that is being
        // freed whole is given back by giveBackAll() without a sweep's walk.
        if (worthSweeping()) lists.sweepDue = true;
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}

size_t heldBytes() {
#if HOVRA_SMALL_BLOCK_POOL
    return (lists.slabCount + lists.spareCount) * kSlabBytes;
#else
    return 0;
#endif
}

}  // namespace hv::SmallBlockPool
