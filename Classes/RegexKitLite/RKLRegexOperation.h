#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Classes/RegexKitLite/RegexKitLite.h"

namespace hv {

// The one engine behind every public function: the functions differ only in
// the operation code and the arguments they hand over. Any thread: compiled
// patterns are shared through the cache, under its lock.
enum RKLRegexOp : uint32_t {
    RKLSplitOp = 1,
    RKLReplaceOp = 2,
    RKLRangeOp = 3,
    RKLArrayOfStringsOp = 4,
    RKLArrayOfCapturesOp = 5,
    RKLCapturesArrayOp = 6,
    RKLDictionaryOp = 7,
    RKLDictionaryArrayOp = 8,
    RKLMaskOp = 0xF,
    // Flags: the receiver is replaced in place; results grouped per match.
    RKLReplaceMutable = 0x10,
    RKLSubcapturesArray = 0x20,
};

struct RKLRegexRequest {
    std::string_view method;  // "-[NSString isMatchedByRegex:]", for exceptions
    uint32_t op;
    const Value& regex;
    RKLRegexOptions options;
    const Value& string;
    Range range;
    ErrorPtr* error = nullptr;
    int capture = 0;
    bool wantsString = false;  // RKLRangeOp: also the text of the range
    const Value* replacement = nullptr;
    const Value* keys = nullptr;
    const int* captures = nullptr;
    size_t keyCount = 0;
};

struct RKLRegexResult {
    Range range = Range::none();
    // The array, dictionary or string made; for an in-place replacement the
    // whole new text.
    Value value;
    long replaced = -1;
};

RKLRegexResult rkl_performRegexOp(const RKLRegexRequest& request);

// The capture-count and validity functions: compile only. -1 when the
// pattern does not compile.
long rkl_captureCount(std::string_view method, const Value& regex, RKLRegexOptions options, ErrorPtr* error);

enum RKLBlockEnumerationOp : uint32_t {
    RKLBlockEnumerationMatchOp = 1,
    RKLBlockEnumerationReplaceOp = 2,
};

struct RKLEnumerationRequest {
    std::string_view method;
    RKLBlockEnumerationOp blockOp;
    uint32_t op;  // RKLSplitOp or RKLCapturesArrayOp
    const Value& regex;
    RKLRegexOptions options;
    const Value& string;
    Range range;
    ErrorPtr* error;
    RKLRegexEnumerationOptions enumerationOptions;
    const RKLMatchEnumerationBlock* matchBlock = nullptr;
    const RKLReplacementEnumerationBlock* replacementBlock = nullptr;
    bool inPlace = false;  // replacement: value is the whole new text
};

struct RKLEnumerationResult {
    bool completed = false;
    Value value;
    long replaced = -1;
};

RKLEnumerationResult rkl_performEnumerationUsingBlock(const RKLEnumerationRequest& request);

}  // namespace hv
