#pragma once

#include <cstddef>
#include <new>

namespace hv {

// Small blocks (up to 256 bytes, 8-byte aligned) for the nodes and element
// lists of values. Reading a server reply makes and drops thousands of them:
// each thread carves them, in steps of 8 bytes, from 4 KB slabs of its own,
// with no per-block header, and keeps the blocks it frees by size for the
// next request of that size. Once none of its blocks is in use, the thread
// drops its lists whole and gives its slabs back to the C library but 64 KB
// of spares, so a large tree that is gone leaves no pool behind; while some
// are in use, it gives back its slabs with no block in use at its next
// request, once they pass 64 KB (and hold half of what it keeps). A block freed
// on another thread than the one that carved it is not reused: its slab goes
// back once all of its blocks are free. Sanitizer builds use the plain
// allocator, so they keep seeing every use after free.
namespace SmallBlockPool {

void* allocate(size_t size);
void release(void* block, size_t size);
// The bytes of the slabs the calling thread holds (0 in sanitizer builds).
size_t heldBytes();

}  // namespace SmallBlockPool

// A standard allocator over the pool, for the element lists of values.
template <class T>
struct PoolAllocator {
    static_assert(alignof(T) <= 8, "pool blocks are 8-byte aligned");
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t count) { return static_cast<T*>(SmallBlockPool::allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { SmallBlockPool::release(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

}  // namespace hv
