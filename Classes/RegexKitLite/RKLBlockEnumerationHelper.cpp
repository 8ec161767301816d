/*
 * Prepares a regex enumeration that owns a clone of the cached regex. The cache is locked only
 * while the regex is fetched and cloned; text and range are then set on the clone, so a long
 * enumeration neither holds the lock nor disturbs the cached regex.
 */
#include "RKLBlockEnumerationHelper.h"

#include "Classes/RegexKitLite/RKLRegexCache.h"
#include "Classes/RegexKitLite/RKLRegexErrors.h"

namespace hv {

std::shared_ptr<RKLBlockEnumerationHelper> RKLBlockEnumerationHelper::createWithRegex(
    const Value& regex, RKLRegexOptions options, const Value& string, std::u16string units, Range range,
    ErrorPtr* error, std::string_view method) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<RKLCachedRegex> clone;
    {
        RKLRegexCache& cache = RKLRegexCache::shared();
        RKLRegexCache::Lock held = cache.lock();
        RKLCachedRegex* cached = cache.rkl_getCachedRegex(held, regex, options, error, method);
        // Here the caller gets nullptr, with error passed to the cache; the failures below throw
        // instead.
        if (!cached) return nullptr;
        clone = cached->clone(status);
    }
    if (!clone) throw rkl_icuException(method, status, rkl_errorUserInfo(status, regex, options));
    clone->setToString(string, std::move(units));
    clone->setToRange(range, status);
    if (U_FAILURE(status))
        throw RKLException(RKLException::kInternalInconsistencyException, method, "Failed to set up UTF16 buffer.");
    return std::make_shared<RKLBlockEnumerationHelper>(std::move(clone));
}

RKLBlockEnumerationHelper::RKLBlockEnumerationHelper(std::unique_ptr<RKLCachedRegex> cachedRegex)
    : cachedRegex_(std::move(cachedRegex)) {}

}  // namespace hv
