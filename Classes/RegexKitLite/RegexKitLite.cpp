/*
 * Turns the NSString-style regex calls into request structs for the engine and hands back one
 * field of the engine's result. Public functions pass through small helpers that fill the request:
 * perform, firstMatch, replace and the key helpers for ordinary operations, enumerate and
 * replaceUsingBlock for blocks. Shorter overloads supply RKLNoOptions, Range::whole() and a null
 * error pointer themselves. The mutable forms add a last step, writing the new text back into the
 * receiver once the engine has returned. No state is kept here; the two cache functions act on the
 * shared RKLRegexCache.
 */
#include "RegexKitLite.h"

#include <unicode/uregex.h>

#include <algorithm>

#include "Classes/RegexKitLite/RKLRegexCache.h"
#include "Classes/RegexKitLite/RKLRegexOperation.h"

namespace hv {

// These five options carry the same bits as their ICU flags, so a mask of them means the same on
// both sides without a translation table. If either set of values changes, the build stops here
// instead of patterns quietly matching by different rules.
static_assert(RKLCaseless == UREGEX_CASE_INSENSITIVE && RKLComments == UREGEX_COMMENTS &&
              RKLMultiline == UREGEX_MULTILINE && RKLDotAll == UREGEX_DOTALL &&
              RKLUnicodeWordBoundaries == UREGEX_UWORD);

namespace {

// The variadic key-and-capture lists of the platform are read up to this many
// pairs; the vector forms keep the same limit.
constexpr size_t kMaxKeysAndCaptures = 62;

// Serves the operations that need nothing beyond a pattern, a range and a capture number. The
// request holds references to string and regex, so both must outlive the call; the result comes
// back by value and does not depend on the request. Capture 0 is the whole match, which is why it
// is the default.
RKLRegexResult perform(std::string_view method, uint32_t op, const Value& string, const Value& regex,
                       RKLRegexOptions options, Range range, ErrorPtr* error, int capture = 0) {
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // field moved in RKLRegexRequest has to move here too. Fields left out keep their defaults:
    // wantsString false, replacement and keys null, keyCount 0.
    return rkl_performRegexOp({.method = method,
                               .op = op,
                               .regex = regex,
                               .options = options,
                               .string = string,
                               .range = range,
                               .error = error,
                               .capture = capture});
}

// Same RKLRangeOp as the range functions, but wantsString asks the engine for the matched text as
// well, so the answer is in value and not just in range. Note that capture comes before error
// here, the reverse of perform.
RKLRegexResult firstMatch(std::string_view method, const Value& string, const Value& regex, RKLRegexOptions options,
                          Range range, int capture, ErrorPtr* error) {
    return rkl_performRegexOp({.method = method,
                               .op = RKLRangeOp,
                               .regex = regex,
                               .options = options,
                               .string = string,
                               .range = range,
                               .error = error,
                               .capture = capture,
                               .wantsString = true});
}

// The caller picks the mode through op: plain RKLReplaceOp makes a new string, while
// RKLReplaceMutable added to it makes value the whole new text for an in-place change. The
// replacement goes over by address and has to stay alive until the engine returns.
RKLRegexResult replace(std::string_view method, uint32_t op, const Value& string, const Value& regex,
                       const Value& replacement, RKLRegexOptions options, Range range, ErrorPtr* error) {
    return rkl_performRegexOp({.method = method,
                               .op = op,
                               .regex = regex,
                               .options = options,
                               .string = string,
                               .range = range,
                               .error = error,
                               .replacement = &replacement});
}

// keys and captures are parallel arrays: keys[i] names the text of group captures[i]. Both must
// hold at least count entries, because count goes on to the engine as given; the limit on pairs is
// applied in withKeysAndCaptures, not here.
Value withKeys(std::string_view method, uint32_t op, const Value& string, const Value& regex, RKLRegexOptions options,
               Range range, ErrorPtr* error, const Value* keys, const int* captures, size_t count) {
    return rkl_performRegexOp({.method = method,
                               .op = op,
                               .regex = regex,
                               .options = options,
                               .string = string,
                               .range = range,
                               .error = error,
                               .keys = keys,
                               .captures = captures,
                               .keyCount = count})
        .value;
}

// Splits a list of pairs into the two parallel arrays that withKeys takes. For example {"year",
// 1}, {"month", 2} becomes keys {"year", "month"} and captures {1, 2}, with count 2.
Value withKeysAndCaptures(std::string_view method, uint32_t op, const Value& string, const Value& regex,
                          RKLRegexOptions options, Range range, ErrorPtr* error, const RKLKeysAndCaptures& pairs) {
    // Pairs past the limit are dropped without an error being set here: a list of 70 gives count
    // 62 and loses its last 8, while a list of 3 is used whole.
    size_t count = std::min(pairs.size(), kMaxKeysAndCaptures);
    std::vector<Value> keys;
    std::vector<int> captures;
    // Both vectors grow in the same step, so index i means the same pair in each. Order and
    // repeated keys are passed on as they came.
    for (size_t i = 0; i < count; ++i) {
        keys.push_back(pairs[i].first);
        captures.push_back(pairs[i].second);
    }
    // The pointers refer to the local vectors, which live until this call has returned its Value.
    // For an empty list count is 0 and data() may be null, so count alone says whether there is
    // something to read.
    return withKeys(method, op, string, regex, options, range, error, keys.data(), captures.data(), count);
}

// op decides what the block is called for: RKLCapturesArrayOp walks the matches, RKLSplitOp the
// pieces between them. The block is passed by address, not copied, so it must stay alive until the
// call returns.
RKLEnumerationResult enumerate(std::string_view method, uint32_t op, const Value& string, const Value& regex,
                               RKLRegexOptions options, Range range, ErrorPtr* error,
                               RKLRegexEnumerationOptions enumerationOptions, const RKLMatchEnumerationBlock& block) {
    // Sets matchBlock together with RKLBlockEnumerationMatchOp and leaves replacementBlock null.
    // The two have to agree, since blockOp tells the engine which of the two pointers is in use.
    return rkl_performEnumerationUsingBlock({.method = method,
                                             .blockOp = RKLBlockEnumerationMatchOp,
                                             .op = op,
                                             .regex = regex,
                                             .options = options,
                                             .string = string,
                                             .range = range,
                                             .error = error,
                                             .enumerationOptions = enumerationOptions,
                                             .matchBlock = &block});
}

// Block-driven counterpart of replace. The operation is fixed to RKLCapturesArrayOp because
// replacing works on matches, not on the pieces between them. inPlace plays the part that
// RKLReplaceMutable plays in replace: with it, value is the whole new text.
RKLEnumerationResult replaceUsingBlock(std::string_view method, const Value& string, const Value& regex,
                                       RKLRegexOptions options, Range range, ErrorPtr* error,
                                       RKLRegexEnumerationOptions enumerationOptions,
                                       const RKLReplacementEnumerationBlock& block, bool inPlace) {
    return rkl_performEnumerationUsingBlock({.method = method,
                                             .blockOp = RKLBlockEnumerationReplaceOp,
                                             .op = RKLCapturesArrayOp,
                                             .regex = regex,
                                             .options = options,
                                             .string = string,
                                             .range = range,
                                             .error = error,
                                             .enumerationOptions = enumerationOptions,
                                             .replacementBlock = &block,
                                             .inPlace = inPlace});
}

// The in-place forms: the receiver takes the new text when anything was
// replaced.
long replacedInPlace(Value& string, long replaced, Value& text) {
    // Moves from text, so the caller must not use its result value afterwards. A count of 3 gives
    // the receiver the new text; 0, or the -1 that a result starts with, leaves the receiver as it
    // was. The count is returned unchanged in each case.
    if (replaced > 0) string = std::move(text);
    return replaced;
}

}  // namespace

// ---- patterns ----

long captureCountForRegex(const Value& regex) {
    // The argument is the pattern itself, not a text to search. With no error pointer, a pattern
    // that does not compile shows up only as -1.
    return rkl_captureCount("+[NSString captureCountForRegex:]", regex, RKLNoOptions, nullptr);
}

long captureCountForRegex(const Value& regex, RKLRegexOptions options, ErrorPtr* error) {
    return rkl_captureCount("+[NSString captureCountForRegex:options:error:]", regex, options, error);
}

// The same count as captureCountForRegex, written as a method of the pattern string. Only the
// method name differs, and that name is what an exception would report.
long captureCount(const Value& regex) {
    return rkl_captureCount("-[NSString captureCount]", regex, RKLNoOptions, nullptr);
}

long captureCountWithOptions(const Value& regex, RKLRegexOptions options, ErrorPtr* error) {
    return rkl_captureCount("-[NSString captureCountWithOptions:error:]", regex, options, error);
}

// Compares with -1 and not with 0: a pattern without groups, such as "abc", has no captures to
// count and is still valid.
bool isRegexValid(const Value& regex) {
    return rkl_captureCount("-[NSString isRegexValid]", regex, RKLNoOptions, nullptr) != -1;
}

// The options take part in the check because they can change how ICU reads the pattern. With
// RKLComments, for instance, a # starts a comment, so the same text may parse differently.
bool isRegexValidWithOptions(const Value& regex, RKLRegexOptions options, ErrorPtr* error) {
    return rkl_captureCount("-[NSString isRegexValidWithOptions:error:]", regex, options, error) != -1;
}

// ---- first match ----

bool isMatchedByRegex(const Value& string, const Value& regex) {
    // Asks for the range only, since no text is needed for a yes or no. The test is for the
    // not-found range and not for a zero length, so an empty match, such as "a*" finds at the
    // start of "bbb", still counts as a match.
    return !perform("-[NSString isMatchedByRegex:]", RKLRangeOp, string, regex, RKLNoOptions, Range::whole(), nullptr)
                .range.isNotFound();
}

bool isMatchedByRegex(const Value& string, const Value& regex, Range inRange) {
    return !perform("-[NSString isMatchedByRegex:inRange:]", RKLRangeOp, string, regex, RKLNoOptions, inRange, nullptr)
                .range.isNotFound();
}

// A result starts out as Range::none(), so false can mean either no match or a request that
// failed. A caller who needs to tell them apart has to pass an error pointer.
bool isMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                      ErrorPtr* error) {
    return !perform("-[NSString isMatchedByRegex:options:inRange:error:]", RKLRangeOp, string, regex, options, inRange,
                    error)
                .range.isNotFound();
}

Range rangeOfRegex(const Value& string, const Value& regex) {
    return perform("-[NSString rangeOfRegex:]", RKLRangeOp, string, regex, RKLNoOptions, Range::whole(), nullptr).range;
}

// Third arguments of type int and Range select different overloads: an int is a group number
// searched for over the whole string, a Range limits the search and returns the whole match.
Range rangeOfRegex(const Value& string, const Value& regex, int capture) {
    return perform("-[NSString rangeOfRegex:capture:]", RKLRangeOp, string, regex, RKLNoOptions, Range::whole(),
                   nullptr, capture)
        .range;
}

Range rangeOfRegex(const Value& string, const Value& regex, Range inRange) {
    return perform("-[NSString rangeOfRegex:inRange:]", RKLRangeOp, string, regex, RKLNoOptions, inRange, nullptr)
        .range;
}

Range rangeOfRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange, int capture,
                   ErrorPtr* error) {
    // error and capture change places here: the public function takes capture first, perform takes
    // error first. Keep this in mind when adding an overload, because a literal 0 is accepted for
    // either parameter.
    return perform("-[NSString rangeOfRegex:options:inRange:capture:error:]", RKLRangeOp, string, regex, options,
                   inRange, error, capture)
        .range;
}

// Returns the value field where rangeOfRegex returns range. It must go through firstMatch, because
// perform leaves wantsString false and the engine would not be asked for the text.
Value stringByMatching(const Value& string, const Value& regex) {
    return firstMatch("-[NSString stringByMatching:]", string, regex, RKLNoOptions, Range::whole(), 0, nullptr).value;
}

Value stringByMatching(const Value& string, const Value& regex, int capture) {
    return firstMatch("-[NSString stringByMatching:capture:]", string, regex, RKLNoOptions, Range::whole(), capture,
                      nullptr)
        .value;
}

Value stringByMatching(const Value& string, const Value& regex, Range inRange) {
    return firstMatch("-[NSString stringByMatching:inRange:]", string, regex, RKLNoOptions, inRange, 0, nullptr).value;
}

Value stringByMatching(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange, int capture,
                       ErrorPtr* error) {
    // firstMatch takes capture before error, as the public function does, so the arguments pass
    // straight through, unlike in the matching rangeOfRegex overload.
    return firstMatch("-[NSString stringByMatching:options:inRange:capture:error:]", string, regex, options, inRange,
                      capture, error)
        .value;
}

// ---- replacing ----

Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, const Value& replacement) {
    // RKLReplaceOp without RKLReplaceMutable: the receiver is const and stays as it is, and the
    // new string is returned. The number of replacements in the result is dropped; the
    // replaceOccurrencesOfRegex functions are the ones that report it.
    return replace("-[NSString stringByReplacingOccurrencesOfRegex:withString:]", RKLReplaceOp, string, regex,
                   replacement, RKLNoOptions, Range::whole(), nullptr)
        .value;
}

Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, const Value& replacement,
                                          Range range) {
    return replace("-[NSString stringByReplacingOccurrencesOfRegex:withString:range:]", RKLReplaceOp, string, regex,
                   replacement, RKLNoOptions, range, nullptr)
        .value;
}

Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, const Value& replacement,
                                          RKLRegexOptions options, Range range, ErrorPtr* error) {
    return replace("-[NSString stringByReplacingOccurrencesOfRegex:withString:options:range:error:]", RKLReplaceOp,
                   string, regex, replacement, options, range, error)
        .value;
}

// ---- every match ----

Value componentsSeparatedByRegex(const Value& string, const Value& regex) {
    // RKLSplitOp returns the pieces around the matches: splitting "a,b" by "," gives "a" and "b".
    // The separators are what the pattern describes, the opposite of componentsMatchedByRegex,
    // where the pattern describes the pieces.
    return perform("-[NSString componentsSeparatedByRegex:]", RKLSplitOp, string, regex, RKLNoOptions, Range::whole(),
                   nullptr)
        .value;
}

Value componentsSeparatedByRegex(const Value& string, const Value& regex, Range range) {
    return perform("-[NSString componentsSeparatedByRegex:range:]", RKLSplitOp, string, regex, RKLNoOptions, range,
                   nullptr)
        .value;
}

Value componentsSeparatedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                 ErrorPtr* error) {
    return perform("-[NSString componentsSeparatedByRegex:options:range:error:]", RKLSplitOp, string, regex, options,
                   range, error)
        .value;
}

Value componentsMatchedByRegex(const Value& string, const Value& regex) {
    return perform("-[NSString componentsMatchedByRegex:]", RKLArrayOfStringsOp, string, regex, RKLNoOptions,
                   Range::whole(), nullptr)
        .value;
}

// The group chosen here is the one whose text each match contributes. With the pattern "(\w)=(\d)"
// and capture 2, the text "a=1 b=2" gives "1" and "2", where capture 0 would give "a=1" and "b=2".
Value componentsMatchedByRegex(const Value& string, const Value& regex, int capture) {
    return perform("-[NSString componentsMatchedByRegex:capture:]", RKLArrayOfStringsOp, string, regex, RKLNoOptions,
                   Range::whole(), nullptr, capture)
        .value;
}

Value componentsMatchedByRegex(const Value& string, const Value& regex, Range range) {
    return perform("-[NSString componentsMatchedByRegex:range:]", RKLArrayOfStringsOp, string, regex, RKLNoOptions,
                   range, nullptr)
        .value;
}

Value componentsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                               int capture, ErrorPtr* error) {
    return perform("-[NSString componentsMatchedByRegex:options:range:capture:error:]", RKLArrayOfStringsOp, string,
                   regex, options, range, error, capture)
        .value;
}

// Asks for a flat array of captures. There is no capture argument, since the groups themselves
// make up the result; arrayOfCaptureComponentsMatchedByRegex is the form that nests them by match.
Value captureComponentsMatchedByRegex(const Value& string, const Value& regex) {
    return perform("-[NSString captureComponentsMatchedByRegex:]", RKLCapturesArrayOp, string, regex, RKLNoOptions,
                   Range::whole(), nullptr)
        .value;
}

Value captureComponentsMatchedByRegex(const Value& string, const Value& regex, Range range) {
    return perform("-[NSString captureComponentsMatchedByRegex:range:]", RKLCapturesArrayOp, string, regex,
                   RKLNoOptions, range, nullptr)
        .value;
}

Value captureComponentsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                      ErrorPtr* error) {
    return perform("-[NSString captureComponentsMatchedByRegex:options:range:error:]", RKLCapturesArrayOp, string,
                   regex, options, range, error)
        .value;
}

// The flag sits above the operation bits, so both travel in one number: 5 | 0x20 is 0x25, and
// masking that with RKLMaskOp (0xF) gives 5 back. The flag is what asks for the captures grouped
// per match, so the three overloads must all pass it.
Value arrayOfCaptureComponentsMatchedByRegex(const Value& string, const Value& regex) {
    return perform("-[NSString arrayOfCaptureComponentsMatchedByRegex:]", RKLArrayOfCapturesOp | RKLSubcapturesArray,
                   string, regex, RKLNoOptions, Range::whole(), nullptr)
        .value;
}

Value arrayOfCaptureComponentsMatchedByRegex(const Value& string, const Value& regex, Range range) {
    return perform("-[NSString arrayOfCaptureComponentsMatchedByRegex:range:]",
                   RKLArrayOfCapturesOp | RKLSubcapturesArray, string, regex, RKLNoOptions, range, nullptr)
        .value;
}

Value arrayOfCaptureComponentsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options,
                                             Range range, ErrorPtr* error) {
    return perform("-[NSString arrayOfCaptureComponentsMatchedByRegex:options:range:error:]",
                   RKLArrayOfCapturesOp | RKLSubcapturesArray, string, regex, options, range, error)
        .value;
}

// ---- dictionaries ----

Value dictionaryByMatchingRegex(const Value& string, const Value& regex, const RKLKeysAndCaptures& keysAndCaptures) {
    // RKLDictionaryOp makes a single dictionary, with the keys from the pairs and the text of
    // their groups as values. A pair with capture 0 stores the whole match under its key.
    return withKeysAndCaptures("-[NSString dictionaryByMatchingRegex:withKeysAndCaptures:]", RKLDictionaryOp, string,
                               regex, RKLNoOptions, Range::whole(), nullptr, keysAndCaptures);
}

Value dictionaryByMatchingRegex(const Value& string, const Value& regex, Range range,
                                const RKLKeysAndCaptures& keysAndCaptures) {
    return withKeysAndCaptures("-[NSString dictionaryByMatchingRegex:range:withKeysAndCaptures:]", RKLDictionaryOp,
                               string, regex, RKLNoOptions, range, nullptr, keysAndCaptures);
}

Value dictionaryByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                ErrorPtr* error, const RKLKeysAndCaptures& keysAndCaptures) {
    return withKeysAndCaptures("-[NSString dictionaryByMatchingRegex:options:range:error:withKeysAndCaptures:]",
                               RKLDictionaryOp, string, regex, options, range, error, keysAndCaptures);
}

// Takes the arrays directly and so skips the splitting and the cut to 62 pairs. The caller vouches
// for count: both arrays are expected to be that long.
Value dictionaryByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                ErrorPtr* error, const Value* keys, const int* captures, size_t count) {
    return withKeys("-[NSString dictionaryByMatchingRegex:options:range:error:withKeys:forCaptures:count:]",
                    RKLDictionaryOp, string, regex, options, range, error, keys, captures, count);
}

// Takes the same pairs as dictionaryByMatchingRegex, but RKLDictionaryArrayOp asks for an array
// with a dictionary for each match. The key list is given once and applies to every one of them.
Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex,
                                         const RKLKeysAndCaptures& keysAndCaptures) {
    return withKeysAndCaptures("-[NSString arrayOfDictionariesByMatchingRegex:withKeysAndCaptures:]",
                               RKLDictionaryArrayOp, string, regex, RKLNoOptions, Range::whole(), nullptr,
                               keysAndCaptures);
}

Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex, Range range,
                                         const RKLKeysAndCaptures& keysAndCaptures) {
    return withKeysAndCaptures("-[NSString arrayOfDictionariesByMatchingRegex:range:withKeysAndCaptures:]",
                               RKLDictionaryArrayOp, string, regex, RKLNoOptions, range, nullptr, keysAndCaptures);
}

Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                         ErrorPtr* error, const RKLKeysAndCaptures& keysAndCaptures) {
    return withKeysAndCaptures(
        "-[NSString arrayOfDictionariesByMatchingRegex:options:range:error:withKeysAndCaptures:]", RKLDictionaryArrayOp,
        string, regex, options, range, error, keysAndCaptures);
}

// As with the single-dictionary form, count is passed on uncut and the arrays are only borrowed
// for the length of the call.
Value arrayOfDictionariesByMatchingRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range range,
                                         ErrorPtr* error, const Value* keys, const int* captures, size_t count) {
    return withKeys("-[NSString arrayOfDictionariesByMatchingRegex:options:range:error:withKeys:forCaptures:count:]",
                    RKLDictionaryArrayOp, string, regex, options, range, error, keys, captures, count);
}

// ---- blocks ----

bool enumerateStringsMatchedByRegex(const Value& string, const Value& regex, const RKLMatchEnumerationBlock& block) {
    // completed starts as false in RKLEnumerationResult, so true is returned only when the engine
    // has set it. The value and replaced fields play no part when matches are merely enumerated.
    return enumerate("-[NSString enumerateStringsMatchedByRegex:usingBlock:]", RKLCapturesArrayOp, string, regex,
                     RKLNoOptions, Range::whole(), nullptr, RKLRegexEnumerationNoOptions, block)
        .completed;
}

bool enumerateStringsMatchedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                                    ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                                    const RKLMatchEnumerationBlock& block) {
    return enumerate("-[NSString enumerateStringsMatchedByRegex:options:inRange:error:enumerationOptions:usingBlock:]",
                     RKLCapturesArrayOp, string, regex, options, inRange, error, enumerationOptions, block)
        .completed;
}

// Uses the same block type as the matching form; RKLSplitOp alone makes the engine hand over the
// pieces between matches. Passing the other operation would still compile and would enumerate the
// wrong strings.
bool enumerateStringsSeparatedByRegex(const Value& string, const Value& regex, const RKLMatchEnumerationBlock& block) {
    return enumerate("-[NSString enumerateStringsSeparatedByRegex:usingBlock:]", RKLSplitOp, string, regex,
                     RKLNoOptions, Range::whole(), nullptr, RKLRegexEnumerationNoOptions, block)
        .completed;
}

bool enumerateStringsSeparatedByRegex(const Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                                      ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                                      const RKLMatchEnumerationBlock& block) {
    return enumerate(
               "-[NSString enumerateStringsSeparatedByRegex:options:inRange:error:enumerationOptions:usingBlock:]",
               RKLSplitOp, string, regex, options, inRange, error, enumerationOptions, block)
        .completed;
}

// Chosen over the withString form by the type of the third argument: a block computes each
// replacement, a Value is one replacement for all. Passing false for inPlace keeps the receiver
// out of it, and only the new string is returned.
Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex,
                                          const RKLReplacementEnumerationBlock& block) {
    return replaceUsingBlock("-[NSString stringByReplacingOccurrencesOfRegex:usingBlock:]", string, regex, RKLNoOptions,
                             Range::whole(), nullptr, RKLRegexEnumerationNoOptions, block, false)
        .value;
}

Value stringByReplacingOccurrencesOfRegex(const Value& string, const Value& regex, RKLRegexOptions options,
                                          Range inRange, ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                                          const RKLReplacementEnumerationBlock& block) {
    return replaceUsingBlock(
               "-[NSString stringByReplacingOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:]",
               string, regex, options, inRange, error, enumerationOptions, block, false)
        .value;
}

// ---- cache control ----

void clearStringCache() { RKLRegexCache::shared().clearStringCache(); }

// Acts on the one shared cache, so what is dropped for this string is gone for other threads using
// the cache as well, not just for the caller.
void flushCachedRegexData(const Value& string) { RKLRegexCache::shared().flushCachedRegexData(string); }

// ---- NSMutableString(RegexKitLiteAdditions) ----

long replaceOccurrencesOfRegex(Value& string, const Value& regex, const Value& replacement) {
    // The operation is 2 | 0x10 = 0x12; the added flag makes value the whole new text, which the
    // write-back relies on. The result goes into a named local because the engine reads string
    // through a const reference: the receiver may change only after the engine has finished.
    RKLRegexResult result =
        replace("-[NSMutableString replaceOccurrencesOfRegex:withString:]", RKLReplaceOp | RKLReplaceMutable, string,
                regex, replacement, RKLNoOptions, Range::whole(), nullptr);
    return replacedInPlace(string, result.replaced, result.value);
}

long replaceOccurrencesOfRegex(Value& string, const Value& regex, const Value& replacement, Range range) {
    RKLRegexResult result =
        replace("-[NSMutableString replaceOccurrencesOfRegex:withString:range:]", RKLReplaceOp | RKLReplaceMutable,
                string, regex, replacement, RKLNoOptions, range, nullptr);
    return replacedInPlace(string, result.replaced, result.value);
}

// A failed request that leaves replaced at its initial -1 also leaves the receiver alone, so -1 is
// distinct from 0, which means that nothing was replaced.
long replaceOccurrencesOfRegex(Value& string, const Value& regex, const Value& replacement, RKLRegexOptions options,
                               Range range, ErrorPtr* error) {
    RKLRegexResult result =
        replace("-[NSMutableString replaceOccurrencesOfRegex:withString:options:range:error:]",
                RKLReplaceOp | RKLReplaceMutable, string, regex, replacement, options, range, error);
    return replacedInPlace(string, result.replaced, result.value);
}

// The receiver is assigned after the engine returns, so a block that looks at string while it runs
// sees the old text. inPlace must be true here: it makes value the whole text, and that value then
// overwrites the receiver.
long replaceOccurrencesOfRegex(Value& string, const Value& regex, const RKLReplacementEnumerationBlock& block) {
    RKLEnumerationResult result =
        replaceUsingBlock("-[NSMutableString replaceOccurrencesOfRegex:usingBlock:]", string, regex, RKLNoOptions,
                          Range::whole(), nullptr, RKLRegexEnumerationNoOptions, block, true);
    return replacedInPlace(string, result.replaced, result.value);
}

long replaceOccurrencesOfRegex(Value& string, const Value& regex, RKLRegexOptions options, Range inRange,
                               ErrorPtr* error, RKLRegexEnumerationOptions enumerationOptions,
                               const RKLReplacementEnumerationBlock& block) {
    RKLEnumerationResult result = replaceUsingBlock(
        "-[NSMutableString replaceOccurrencesOfRegex:options:inRange:error:enumerationOptions:usingBlock:]", string,
        regex, options, inRange, error, enumerationOptions, block, true);
    // The count is copied into the parameter before value is moved from, and result is not read
    // again, so moving out of it is harmless.
    return replacedInPlace(string, result.replaced, result.value);
}

}  // namespace hv
