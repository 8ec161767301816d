/*
 * Looks patterns up in a list ordered by recent use and compiles those it lacks. An entry pointer
 * handed out stays good only while the caller holds the lock, since a later look-up may evict the
 * entry and emptying the cache destroys it.
 */
#include "RKLRegexCache.h"

#include <climits>

#include "Classes/RegexKitLite/RKLException.h"
#include "Classes/RegexKitLite/RKLLowMemoryWarningObserver.h"
#include "Classes/RegexKitLite/RKLRegexErrors.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

RKLRegexCache& RKLRegexCache::shared() {
    static RKLRegexCache cache;
    static const bool listening = (RKLLowMemoryWarningObserver::registerOnce(), true);
    (void)listening;
    return cache;
}

RKLRegexCache::Lock RKLRegexCache::lock() { return Lock(mutex_); }

RKLCachedRegex* RKLRegexCache::rkl_getCachedRegex(const Lock&, const Value& regex, uint32_t options, ErrorPtr* error,
                                                  std::string_view method) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        RKLCachedRegex& entry = **it;
        if (entry.options() != options || !entry.regexString().isEqual(regex)) continue;
        // Relinks the list node at the front without moving the entry, so its address, its text
        // and its remembered match survive.
        entries_.splice(entries_.begin(), entries_, it);
        return &entry;
    }

    std::u16string pattern = utf8ToUtf16(regex.str());
    if (pattern.size() >= size_t(INT_MAX))
        throw RKLException(RKLException::kRangeException, method, "Regex string length exceeds INT_MAX");
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    ++compiles_;
    auto compiled = IcuRegex::open(pattern, options, parseError, status);
    // Shares status with the compile, so a pattern whose groups cannot be counted is reported like
    // one that did not compile.
    int captureCount = compiled ? compiled->groupCount(status) : -1;
    if (U_FAILURE(status)) {
        if (error) *error = rkl_compileError(status, parseError, regex, options);
        return nullptr;
    }
    // Evicts after a successful compile, so a bad pattern costs no cached entry; with 52 held, the
    // last one goes and the count stays 52.
    if (entries_.size() >= kCapacity) entries_.pop_back();
    entries_.push_front(std::make_unique<RKLCachedRegex>(regex, options, std::move(compiled), captureCount));
    return entries_.front().get();
}

void RKLRegexCache::clearStringCache() {
    Lock held = lock();
    empty(held);
}

bool RKLRegexCache::clearStringCacheIfUnlocked() {
    Lock held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return false;
    empty(held);
    return true;
}

void RKLRegexCache::flushCachedRegexData(const Value& text) {
    Lock held = lock();
    // Drops the text alone; the compiled pattern stays cached.
    for (auto& entry : entries_)
        if (entry->isSetToString(text)) entry->dropText();
}

uint64_t RKLRegexCache::compileCount() const { return compiles_.load(); }

size_t RKLRegexCache::count() {
    Lock held = lock();
    return entries_.size();
}

void RKLRegexCache::empty(const Lock&) { entries_.clear(); }

}  // namespace hv
