#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "Classes/RegexKitLite/RKLCachedRegex.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// The process-wide cache of compiled patterns: the 52 used most recently,
// keyed by pattern text and options, each with the text it was last set to.
// One lock guards it; an operation holds the lock from the look-up until its
// result is built, since the entries' ICU state is shared. Thread-safe: any
// thread may use it.
class RKLRegexCache {
public:
    static constexpr size_t kCapacity = 52;
    using Lock = std::unique_lock<std::mutex>;

    // Made on first use, which also starts listening for memory warnings.
    static RKLRegexCache& shared();

    Lock lock();

    // The entry of the pattern, compiled on a miss (the least recently used
    // entry makes room). nullptr when the pattern does not compile; error,
    // when given, then describes why. Raises for a pattern too long for ICU.
    // method names the caller in that exception.
    RKLCachedRegex* rkl_getCachedRegex(const Lock& held, const Value& regex, uint32_t options, ErrorPtr* error,
                                       std::string_view method);

    // Waits for the lock and empties the cache.
    void clearStringCache();
    // Empties the cache when the lock is free at once; false when it is busy.
    bool clearStringCacheIfUnlocked();
    // Every entry set to this text forgets it.
    void flushCachedRegexData(const Value& text);

    // For tests: patterns compiled so far and entries held now.
    uint64_t compileCount() const;
    size_t count();

private:
    RKLRegexCache() = default;
    void empty(const Lock& held);

    std::mutex mutex_;
    // Most recently used first.
    std::list<std::unique_ptr<RKLCachedRegex>> entries_;
    std::atomic<uint64_t> compiles_{0};
};

}  // namespace hv
