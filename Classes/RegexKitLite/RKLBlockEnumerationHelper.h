#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Classes/RegexKitLite/RKLCachedRegex.h"
#include "Classes/RegexKitLite/RegexKitLite.h"

namespace hv {

// Carries one block enumeration: a private clone of the cached pattern set to
// a private copy of the text, so the enumeration runs without the cache's
// lock and its blocks may use the cache themselves. Used only on the thread
// that runs the enumeration.
class RKLBlockEnumerationHelper {
public:
    // nullptr when the pattern does not compile (error, when given, says
    // why). units are the text's UTF-16 units; range lies within them.
    // method names the caller in exceptions.
    static std::shared_ptr<RKLBlockEnumerationHelper> createWithRegex(const Value& regex, RKLRegexOptions options,
                                                                      const Value& string, std::u16string units,
                                                                      Range range, ErrorPtr* error,
                                                                      std::string_view method);

    explicit RKLBlockEnumerationHelper(std::unique_ptr<RKLCachedRegex> cachedRegex);
    RKLCachedRegex& cachedRegex() { return *cachedRegex_; }

private:
    std::unique_ptr<RKLCachedRegex> cachedRegex_;
};

}  // namespace hv
