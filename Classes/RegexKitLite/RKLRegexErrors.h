#pragma once

#include <unicode/parseerr.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <string_view>

#include "Classes/RegexKitLite/RKLException.h"
#include "Classes/RegexKitLite/RegexKitLite.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Range.h"
#include "Platform/Foundation/Value.h"

namespace hv {

// Error objects and engine exceptions of the regular-expression functions
// (the domain and keys are in RegexKitLite.h). Any thread.

// A range in a userInfo: an array of location and length.
Value rkl_rangeValue(Range range);

// The keys every report starts with: the pattern ("<NULL regex>" for nil),
// its options, ICU's status and the status's name.
Value rkl_errorUserInfo(UErrorCode status, const Value& regex, uint32_t options);

// A pattern that did not compile; with ICU's parse position when it gave one.
ErrorPtr rkl_compileError(UErrorCode status, const UParseError& parseError, const Value& regex, uint32_t options);

// An engine failure while matching or replacing. userInfo starts from
// rkl_errorUserInfo and may carry the subject keys.
RKLException rkl_icuException(std::string_view method, UErrorCode status, Value userInfo);

// An engine failure inside a block enumeration, which is reported, not raised.
ErrorPtr rkl_enumerationError(UErrorCode status, Value userInfo);

}  // namespace hv
