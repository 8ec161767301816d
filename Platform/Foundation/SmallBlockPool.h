#pragma once

#include <cstddef>
#include <new>

namespace hv {

// Small blocks (up to 256 bytes) for the nodes and element lists of values.
// Reading a server reply makes and drops thousands of them; each thread keeps
// the blocks it frees, by size class, for the next request of that size, which
// spares malloc most of the work. A block freed on another thread than the
// one that made it joins that thread's lists. Sanitizer builds use the plain
// allocator, so they keep seeing every use after free.
namespace SmallBlockPool {

void* allocate(size_t size);
void release(void* block, size_t size);

}  // namespace SmallBlockPool

// A standard allocator over the pool, for the element lists of values.
template <class T>
struct PoolAllocator {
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
