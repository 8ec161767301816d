#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Classes/RegexKitLite/RKLException.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Range.h"
#include "Platform/Foundation/Value.h"

// Regular expressions on string Values, with ICU as the engine: the
// NSString(RegexKitLiteAdditions) and NSMutableString(RegexKitLiteAdditions)
// categories as free functions. The first argument is the receiver (the text,
// or the pattern for the capture-count and validity functions).
//
// - Positions and lengths are UTF-16 units. A range whose length is
//   Range::WholeLength runs to the end of the text; Range::none() means no
//   match.
// - Patterns use ICU's syntax and replacement templates ICU's ("$1").
// - Misuse raises RKLException: a nil (or non-string) pattern or text, a
//   range beyond the text, a capture the pattern lacks, bad keys or options;
//   so does a failure of the engine while matching or replacing.
// - A pattern that does not compile raises nothing: the function returns its
//   empty value (nil, false, Range::none(), -1) and *error, when error is
//   given, describes the compile error (domain "RKLICURegexErrorDomain").
//   *error is reset to nullptr on entry.
// - Compiled patterns are cached (see RKLRegexCache); any thread may call.

namespace hv {

// ICU's pattern flags, handed to the engine unchanged.
using RKLRegexOptions = uint32_t;
constexpr RKLRegexOptions RKLNoOptions = 0;
constexpr RKLRegexOptions RKLCaseless = 2;
constexpr RKLRegexOptions RKLComments = 4;
constexpr RKLRegexOptions RKLMultiline = 8;
constexpr RKLRegexOptions RKLDotAll = 32;
constexpr RKLRegexOptions RKLUnicodeWordBoundaries = 256;

using RKLRegexEnumerationOptions = uint32_t;
constexpr RKLRegexEnumerationOptions RKLRegexEnumerationNoOptions = 0;
// The block receives no strings (nullptr), only ranges.
constexpr RKLRegexEnumerationOptions RKLRegexEnumerationCapturedStringsNotRequired = 0x200;
// Accepted for the replacement functions; ownership makes it moot here.
constexpr RKLRegexEnumerationOptions RKLRegexEnumerationReleaseStringReturnedByReplacementBlock = 0x400;
// Accepted; the strings are ordinary strings, valid after the call too.
constexpr RKLRegexEnumerationOptions RKLRegexEnumerationFastCapturedStrings = 0x800;

// Blocks get the number of strings, the strings (nullptr under
// RKLRegexEnumerationCapturedStringsNotRequired), their ranges and a flag to
// set to stop. For a match: the whole match, then each group; for a split:
// the piece, then the groups of the match after it. A group that took no part
// gives the empty string and Range::none().
using RKLMatchEnumerationBlock =
    std::function<void(size_t captureCount, const Value* capturedStrings, const Range* capturedRanges, bool* stop)>;
// Returns the text that replaces the match; nil replaces it with nothing.
using RKLReplacementEnumerationBlock =
    std::function<Value(size_t captureCount, const Value* capturedStrings, const Range* capturedRanges, bool* stop)>;

// Errors: domain, and the userInfo keys present when known. A range in a
// userInfo is an array of location and length.
inline constexpr const char* RKLICURegexErrorDomain = "RKLICURegexErrorDomain";
inline constexpr const char* RKLICURegexRegexErrorKey = "RKLICURegexRegex";
inline constexpr const char* RKLICURegexRegexOptionsErrorKey = "RKLICURegexRegexOptions";
inline constexpr const char* RKLICURegexErrorCodeErrorKey = "RKLICURegexErrorCode";
inline constexpr const char* RKLICURegexErrorNameErrorKey = "RKLICURegexErrorName";
inline constexpr const char* RKLICURegexLineErrorKey = "RKLICURegexLine";
inline constexpr const char* RKLICURegexOffsetErrorKey = "RKLICURegexOffset";
inline constexpr const char* RKLICURegexPreContextErrorKey = "RKLICURegexPreContext";
inline constexpr const char* RKLICURegexPostContextErrorKey = "RKLICURegexPostContext";
inline constexpr const char* RKLICURegexSubjectStringErrorKey = "RKLICURegexSubjectString";
inline constexpr const char* RKLICURegexSubjectRangeErrorKey = "RKLICURegexSubjectRange";
inline constexpr const char* RKLICURegexReplacementStringErrorKey = "RKLICURegexReplacementString";
inline constexpr const char* RKLICURegexEnumerationOptionsErrorKey = "RKLICURegexEnumerationOptions";

// Key and capture pairs of the dictionary functions; at most 62 are read.
using RKLKeysAndCaptures = std::vector<std::pair<Value, int>>;

// ---- NSString(RegexKitLiteAdditions): patterns ----

// Number of capture groups; -1 when the pattern does not compile.
long captureCountForRegex(const Value& regex);
long captureCountForRegex(const Value& regex, RKLRegexOptions options, ErrorPtr* error);
long captureCount(const Value& regex);
long captureCountWithOptions(const Value& regex, RKLRegexOptions options, ErrorPtr* error);
bool isRegexValid(const Value& regex);
bool isRegexValidWithOptions(const Value& regex, RKLRegexOptions options, ErrorPtr* error);

// ---- NSString(RegexKitLiteAdditions): first match ----

// Whether the pattern matches anywhere in the range (a search).
bool isMatchedByRegex(const Value& string, const Value& regex);
bool isMatchedByRegex(const Value& string, const Value& regex, Range inRange);
bool isMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange, ErrorPtr* error);

// Range of the first match or of one of its groups; none when there is none.
Range rangeOfRegex(const Value& string, const Value& regex);
Range rangeOfRegex(const Value& string, const Value& regex, int capture);
Range rangeOfRegex(const Value& string, const Value& regex, Range inRange);
Range rangeOfRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange, int capture,
                   ErrorPtr* error);

// Text of the first match or of one of its groups: the empty string when the
// group matched nothing, nil when nothing matched or the group took no part.
Value stringByMatching(const Value& string, const Value& regex);
Value stringByMatching(const Value& string, const Value& regex, int capture);
Value stringByMatching(const Value& string, const Value& regex, Range inRange);
Value stringByMatching(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange, int capture,
                       ErrorPtr* error);

// ---- NSString(RegexKitLiteAdditions): replacing ----

// The range's text with every match replaced by the template.
Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, const Value& replacement);
Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, const Value& replacement,
                                          Range range);
Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, const Value& replacement,
                                          RKLRegexOptions options, Range range, ErrorPtr* error);

// ---- NSString(RegexKitLiteAdditions): every match ----

// The pieces between matches, each followed by the groups of the match after
// it; an empty leading piece is kept, an empty trailing one is not.
Value componentsSeparatedByRegex(const Value& string, const Value& regex);
Value componentsSeparatedByRegex(const Value& string, const Value& regex, Range range);
Value componentsSeparatedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                 ErrorPtr* error);

// The text of one capture (0: the whole match) of every match, the empty
// string for a group that took no part; an empty array when nothing matches.
Value componentsMatchedByRegex(const Value& string, const Value& regex);
Value componentsMatchedByRegex(const Value& string, const Value& regex, int capture);
Value componentsMatchedByRegex(const Value& string, const Value& regex, Range range);
Value componentsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                               int capture, ErrorPtr* error);

// The first match's whole text and group texts; an empty array when none.
Value captureComponentsMatchedByRegex(const Value& string, const Value& regex);
Value captureComponentsMatchedByRegex(const Value& string, const Value& regex, Range range);
Value captureComponentsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                      ErrorPtr* error);

// One such array per match.
Value arrayOfCaptureComponentsMatchedByRegex(const Value& string, const Value& regex);
Value arrayOfCaptureComponentsMatchedByRegex(const Value& string, const Value& regex, Range range);
Value arrayOfCaptureComponentsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options,
                                             Range range, ErrorPtr* error);

// ---- NSString(RegexKitLiteAdditions): dictionaries ----

// Key to group text of the first match; a group that took no part leaves its
// key out. An empty dictionary when nothing matches.
Value dictionaryByMatchingRegex(const Value& string, const Value& regex, const RKLKeysAndCaptures& keysAndCaptures);
Value dictionaryByMatchingRegex(const Value& string, const Value& regex, Range range,
                                const RKLKeysAndCaptures& keysAndCaptures);
Value dictionaryByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                ErrorPtr* error, const RKLKeysAndCaptures& keysAndCaptures);
Value dictionaryByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                ErrorPtr* error, const Value* keys, const int* captures, size_t count);

// One such dictionary per match; an empty array when nothing matches.
Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex,
                                         const RKLKeysAndCaptures& keysAndCaptures);
Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex, Range range,
                                         const RKLKeysAndCaptures& keysAndCaptures);
Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                         ErrorPtr* error, const RKLKeysAndCaptures& keysAndCaptures);
Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                         ErrorPtr* error, const Value* keys, const int* captures, size_t count);

// ---- NSString(RegexKitLiteAdditions): blocks ----
// The blocks run without the cache's lock, on a private copy of the pattern,
// so they may use these functions themselves. True when the enumeration ran
// to its end or was stopped.

bool enumerateStringsMatchedByRegex(const Value& string, const Value& regex, const RKLMatchEnumerationBlock& block);
bool enumerateStringsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                                    ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                                    const RKLMatchEnumerationBlock& block);
bool enumerateStringsSeparatedByRegex(const Value& string, const Value& regex, const RKLMatchEnumerationBlock& block);
bool enumerateStringsSeparatedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                                      ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                                      const RKLMatchEnumerationBlock& block);
// The range's text with each match replaced by what the block returns.
Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex,
                                          const RKLReplacementEnumerationBlock& block);
Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, RKLRegexOptions options,
                                          Range inRange, ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                                          const RKLReplacementEnumerationBlock& block);

// ---- NSString(RegexKitLiteAdditions): cache control ----

// Empties the cache of compiled patterns and converted texts.
void clearStringCache();
// Drops what the cache holds of this text.
void flushCachedRegexData(const Value& string);

// ---- NSMutableString(RegexKitLiteAdditions) ----
// Strings are immutable Values: these replace string with a new string when
// at least one match was replaced. They return the number of replacements,
// -1 when the pattern does not compile.

long replaceOccurrencesOfRegex(Value& string, const Value& regex, const Value& replacement);
long replaceOccurrencesOfRegex(Value& string, const Value& regex, const Value& replacement, Range range);
long replaceOccurrencesOfRegex(Value& string, const Value& regex, const Value& replacement, RKLRegexOptions options,
                               Range range, ErrorPtr* error);
long replaceOccurrencesOfRegex(Value& string, const Value& regex, const RKLReplacementEnumerationBlock& block);
long replaceOccurrencesOfRegex(Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                               ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                               const RKLReplacementEnumerationBlock& block);

}  // namespace hv
