/*
 * Carries out regular-expression requests, from checking the arguments to building the result.
 * rkl_performRegexOp works on a shared cache entry and holds the cache's lock until its values are
 * built; for collections it first gathers ranges, then turns them into text.
 * rkl_performEnumerationUsingBlock works on a private helper instead, so its blocks are free to
 * use the cache. In both, ranges count UTF-16 units and must be checked before they reach ICU.
 * Misuse raises in both, but an engine failure while matching raises in the first and is reported
 * through the error argument in the second.
 */
#include "RKLRegexOperation.h"

#include <climits>
#include <string>
#include <vector>

#include "Classes/RegexKitLite/RKLBlockEnumerationHelper.h"
#include "Classes/RegexKitLite/RKLMatchScanner.h"
#include "Classes/RegexKitLite/RKLRegexCache.h"
#include "Classes/RegexKitLite/RKLRegexErrors.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

constexpr RKLRegexEnumerationOptions kEnumerationOptionBits =
    RKLRegexEnumerationCapturedStringsNotRequired | RKLRegexEnumerationReleaseStringReturnedByReplacementBlock |
    RKLRegexEnumerationFastCapturedStrings;

[[noreturn]] void raise(const char* name, std::string_view method, std::string_view message) {
    throw RKLException(name, method, message);
}

void requirePatternAndText(std::string_view method, const Value& regex, const Value& string) {
    if (!regex.isString())
        raise(RKLException::kInvalidArgumentException, method, "The regular expression argument is NULL.");
    if (!string.isString())
        raise(RKLException::kInternalInconsistencyException, method, "The match string argument is NULL.");
}

// The range as it applies to a text of length units; raises when it does
// not lie within the text.
Range rkl_checkRange(std::string_view method, Range range, size_t length) {
    // WholeLength means up to the end of the text: with 10 units and location 4 it becomes 6. A
    // location beyond the end skips the subtraction, which would wrap, and is refused below.
    size_t wanted =
        range.length == Range::WholeLength && range.location <= length ? length - range.location : range.length;
    // Compares against the room left and does not add location and length, a sum that could
    // overflow. The first test keeps the subtraction from wrapping.
    if (range.location > length || wanted > length - range.location)
        raise(RKLException::kRangeException, method, "Range or index out of bounds.");
    // ICU positions are int32_t, and setToRange narrows the length to that type.
    if (length >= size_t(INT_MAX)) raise(RKLException::kRangeException, method, "String length exceeds INT_MAX.");
    return Range{range.location, wanted};
}

void checkCapture(std::string_view method, int capture, int captureCount) {
    // Capture 0 is the whole match, so a pattern with two groups accepts 0, 1 and 2.
    if (capture < 0 || capture > captureCount)
        raise(RKLException::kInvalidArgumentException, method, "The capture argument is not valid.");
}

// Must run before matching, because rkl_makeDictionary indexes a match's ranges by these captures
// without checking them. Messages count from 1, as in "2 of 3".
void checkKeysAndCaptures(const RKLRegexRequest& request, int captureCount) {
    std::string of = " of " + std::to_string(request.keyCount);
    for (size_t i = 0; i < request.keyCount; ++i) {
        std::string which = std::to_string(i + 1) + of;
        if (request.keys[i].isNil())
            raise(RKLException::kInvalidArgumentException, request.method,
                  "The capture key (key " + which + ") is NULL.");
        int capture = request.captures[i];
        if (capture < 0 || capture > captureCount)
            raise(RKLException::kInvalidArgumentException, request.method,
                  "The capture argument " + std::to_string(capture) + " (capture " + which + ") for key '" +
                      request.keys[i].description() + "' is not valid.");
    }
}

Value subjectUserInfo(UErrorCode status, const Value& regex, RKLRegexOptions options, const Value& string,
                      Range range) {
    Value info = rkl_errorUserInfo(status, regex, options);
    info.setObject(string, RKLICURegexSubjectStringErrorKey);
    info.setObject(rkl_rangeValue(range), RKLICURegexSubjectRangeErrorKey);
    return info;
}

// The ranges of the matches, match after match: for a split the piece before
// the match and its groups (and the rest of the range at the end), for
// RKLArrayOfStringsOp the one capture, otherwise the whole match and its
// groups. A group that took no part gives Range::none().
std::vector<Range> rkl_findRanges(RKLCachedRegex& entry, uint32_t op, int capture, UErrorCode& status) {
    bool splitting = op == RKLSplitOp;
    // These two operations describe the first match alone; the others go on until the scanner runs
    // out.
    size_t wanted = op == RKLCapturesArrayOp || op == RKLDictionaryOp ? 1 : SIZE_MAX;
    std::vector<Range> ranges;
    RKLMatchScanner scanner(entry, splitting);
    for (size_t found = 0; found < wanted && scanner.next(status); ++found) {
        if (op == RKLArrayOfStringsOp) {
            // One range per match here, where the other operations add captureCount + 1.
            ranges.push_back(entry.groupRange(capture, status));
            continue;
        }
        ranges.push_back(splitting ? scanner.piece() : scanner.match());
        for (int group = 1; group <= entry.captureCount(); ++group) ranges.push_back(entry.groupRange(group, status));
    }
    // An empty rest is left out: "a,b," split on "," gives "a" and "b" with no empty string after
    // them, while ",a" keeps its empty first piece.
    if (splitting && U_SUCCESS(status) && scanner.rest().length > 0) ranges.push_back(scanner.rest());
    return ranges;
}

Value rkl_makeArray(const RKLCachedRegex& entry, const Range* ranges, size_t count) {
    Value array = Value::arrayWithCapacity(count);
    // A group that took no part becomes an empty string, so positions in the array still match
    // group numbers.
    for (size_t i = 0; i < count; ++i) array.addObject(Value(entry.textOfRange(ranges[i])));
    return array;
}

// Key to text of the group of one match; a group that took no part leaves
// its key out.
Value rkl_makeDictionary(const RKLCachedRegex& entry, const Range* matchRanges, const RKLRegexRequest& request) {
    Value dictionary = Value::dictionaryWithCapacity(request.keyCount);
    for (size_t i = 0; i < request.keyCount; ++i) {
        // Capture numbers index straight into the match's ranges, as slot 0 holds the whole match
        // and slot n holds group n.
        Range range = matchRanges[request.captures[i]];
        if (!range.isNotFound()) dictionary.setObject(Value(entry.textOfRange(range)), request.keys[i]);
    }
    return dictionary;
}

Value buildCollection(const RKLCachedRegex& entry, const RKLRegexRequest& request, const std::vector<Range>& ranges) {
    uint32_t op = request.op & RKLMaskOp;
    // The stride of one match in the flat list of ranges.
    size_t perMatch = size_t(entry.captureCount()) + 1;
    if (op == RKLDictionaryOp)
        return ranges.empty() ? Value::dictionary() : rkl_makeDictionary(entry, ranges.data(), request);
    if (op != RKLDictionaryArrayOp && !(request.op & RKLSubcapturesArray))
        return rkl_makeArray(entry, ranges.data(), ranges.size());
    Value matches = Value::arrayWithCapacity(ranges.size() / perMatch);
    // With two groups the stride is 3, so six ranges make two inner collections. The bound stops
    // before a group of ranges that is not complete, which keeps reads inside the vector.
    for (size_t at = 0; at + perMatch <= ranges.size(); at += perMatch) {
        matches.addObject(op == RKLDictionaryArrayOp ? rkl_makeDictionary(entry, &ranges[at], request)
                                                     : rkl_makeArray(entry, &ranges[at], perMatch));
    }
    return matches;
}

// The whole text with the range's units replaced by replacement.
Value spliced(const std::u16string& units, Range range, std::u16string_view replacement) {
    std::u16string text;
    text.reserve(units.size() - range.length + replacement.size());
    // Units "abcdef" with range {2,3} and replacement "X" give "ab", "X" and "f", joined as
    // "abXf".
    text.append(units, 0, range.location).append(replacement).append(units, range.end());
    return Value(utf16ToUtf8(text));
}

void rkl_replaceString(RKLCachedRegex& entry, const RKLRegexRequest& request, Range range, UErrorCode& status,
                       RKLRegexResult& result) {
    std::u16string replacement = utf8ToUtf16(request.replacement->str());
    if (replacement.size() >= size_t(INT_MAX) || 2 * replacement.size() + entry.units().size() / 2 >= size_t(INT_MAX))
        raise(RKLException::kRangeException, request.method, "Replacement string length exceeds INT_MAX.");
    int32_t count = 0;
    std::u16string replaced = entry.replaceAll(replacement, count, status);
    // Tested ahead of the general failure check, so an oversized result raises its own exception
    // and not the ICU one.
    if (status == U_BUFFER_OVERFLOW_ERROR)
        raise(RKLException::kInternalInconsistencyException, request.method, "Replaced string length exceeds INT_MAX.");
    // Leaves the failure in status; rkl_performRegexOp turns it into an exception that carries the
    // subject and the replacement.
    if (U_FAILURE(status)) return;
    result.replaced = count;
    if (request.op & RKLReplaceMutable) {
        // The value stays unset when nothing matched, so the caller can tell that its text needs
        // no change.
        if (count > 0) result.value = spliced(entry.units(), range, replaced);
    } else if (count == 0 && range.length == entry.units().size()) {
        // Hands back the caller's own string, which spares converting the units back to UTF-8.
        result.value = request.string;
    } else {
        // Holds the set range alone, without the text around it, unlike the mutable case above.
        result.value = Value(utf16ToUtf8(replaced));
    }
}

void runOperation(RKLCachedRegex& entry, const RKLRegexRequest& request, Range range, UErrorCode& status,
                  RKLRegexResult& result) {
    switch (request.op & RKLMaskOp) {
        case RKLRangeOp: {
            Range match = entry.firstMatch(status);
            // Reads the group from ICU's current match, which firstMatch leaves in place even when
            // it answers from memory.
            if (!match.isNotFound() && request.capture > 0) match = entry.groupRange(request.capture, status);
            result.range = match;
            if (request.wantsString && !match.isNotFound()) result.value = Value(entry.textOfRange(match));
            break;
        }
        case RKLReplaceOp:
            rkl_replaceString(entry, request, range, status, result);
            break;
        default:
            result.value =
                buildCollection(entry, request, rkl_findRanges(entry, request.op & RKLMaskOp, request.capture, status));
    }
}

}  // namespace

RKLRegexResult rkl_performRegexOp(const RKLRegexRequest& request) {
    // Cleared before anything can raise, so an error from an earlier call does not linger.
    if (request.error) *request.error = nullptr;
    requirePatternAndText(request.method, request.regex, request.string);
    uint32_t op = request.op & RKLMaskOp;
    if (op == RKLReplaceOp && !(request.replacement && request.replacement->isString()))
        raise(RKLException::kInvalidArgumentException, request.method, "The replacement string argument is NULL.");
    if (op == RKLDictionaryOp || op == RKLDictionaryArrayOp) {
        if (!request.keys) raise(RKLException::kInvalidArgumentException, request.method, "The keys argument is NULL.");
        if (!request.captures)
            raise(RKLException::kInvalidArgumentException, request.method, "The captures argument is NULL.");
    }

    RKLRegexCache& cache = RKLRegexCache::shared();
    // Held until return, as the entry's units and ICU state are used all the way down. Raising
    // releases it as well.
    RKLRegexCache::Lock held = cache.lock();
    RKLCachedRegex* entry =
        cache.rkl_getCachedRegex(held, request.regex, request.options, request.error, request.method);
    if (!entry) {
        // A range outside the text raises even when the pattern did not compile. The length is
        // counted from the string, as there is no entry holding its units.
        rkl_checkRange(request.method, request.range, utf16Length(request.string.str()));
        return {};
    }
    // The text comes first because the range is checked against its unit count, and the check
    // comes before setToRange, which does none of its own.
    entry->setToString(request.string);
    Range range = rkl_checkRange(request.method, request.range, entry->units().size());
    // Captures can be checked no earlier than this, since the group count comes from the compiled
    // pattern.
    if (op == RKLRangeOp || op == RKLArrayOfStringsOp)
        checkCapture(request.method, request.capture, entry->captureCount());
    if (op == RKLDictionaryOp || op == RKLDictionaryArrayOp) checkKeysAndCaptures(request, entry->captureCount());

    UErrorCode status = U_ZERO_ERROR;
    entry->setToRange(range, status);
    if (U_FAILURE(status))
        raise(RKLException::kInternalInconsistencyException, request.method, "Failed to set up UTF16 buffer.");
    RKLRegexResult result;
    runOperation(*entry, request, range, status, result);
    // Gathers failures from matching, reading groups and replacing in one place, discarding
    // whatever result was partly built.
    if (U_FAILURE(status)) {
        Value info = subjectUserInfo(status, request.regex, request.options, request.string, range);
        if (request.replacement) info.setObject(*request.replacement, RKLICURegexReplacementStringErrorKey);
        throw rkl_icuException(request.method, status, info);
    }
    return result;
}

long rkl_captureCount(std::string_view method, const Value& regex, RKLRegexOptions options, ErrorPtr* error) {
    if (error) *error = nullptr;
    if (!regex.isString())
        raise(RKLException::kInvalidArgumentException, method, "The regular expression argument is NULL.");
    RKLRegexCache& cache = RKLRegexCache::shared();
    RKLRegexCache::Lock held = cache.lock();
    RKLCachedRegex* entry = cache.rkl_getCachedRegex(held, regex, options, error, method);
    // A pattern without groups gives 0, which keeps it apart from the -1 of one that did not
    // compile.
    return entry ? entry->captureCount() : -1;
}

namespace {

// Passes matches to the request's block through ranges_ and strings_, which are refilled for every
// call, so the pointers a block receives describe the current match until the next one. When
// replacing, replaced_ grows as UTF-8 while copiedTo_ marks, in UTF-16 units, how much of the
// source is already dealt with.
class BlockEnumeration {
public:
    BlockEnumeration(const RKLEnumerationRequest& request, RKLCachedRegex& regex, Range range)
        : request_(request),
          regex_(regex),
          range_(range),
          count_(size_t(regex.captureCount()) + 1),
          wantsStrings_(!(request.enumerationOptions & RKLRegexEnumerationCapturedStringsNotRequired)),
          ranges_(count_),
          strings_(wantsStrings_ ? count_ : 0),
          copiedTo_(range.location) {}

    // Runs the blocks over the matches; false when the engine failed.
    bool run(UErrorCode& status) {
        bool splitting = request_.op == RKLSplitOp;
        RKLMatchScanner scanner(regex_, splitting);
        // stop_ is tested before searching, so once a block sets it no further match is looked
        // for.
        while (!stop_ && scanner.next(status)) {
            fill(0, splitting ? scanner.piece() : scanner.match());
            for (int group = 1; group <= regex_.captureCount(); ++group)
                fill(size_t(group), regex_.groupRange(group, status));
            // Checked before the call, so a block is not handed groups whose reading failed.
            if (U_FAILURE(status)) return false;
            call(scanner.match());
        }
        if (U_FAILURE(status)) return false;
        // The text after the last separator gets a call of its own, with the group slots set to
        // none so that they do not show the previous match's groups. It is skipped when empty or
        // when a block asked to stop.
        if (splitting && !stop_ && scanner.rest().length > 0) {
            fill(0, scanner.rest());
            for (size_t slot = 1; slot < count_; ++slot) fill(slot, Range::none());
            call(scanner.rest());
        }
        return true;
    }

    long calls() const { return calls_; }

    // The range's text with the block's replacements.
    std::string replacedText() {
        // Adds what follows the last replaced match, including later matches left alone after a
        // stop. The buffer is then moved out, so this may be called just once.
        append(Range{copiedTo_, range_.end() - copiedTo_});
        return std::move(replaced_);
    }

private:
    void fill(size_t slot, Range range) {
        ranges_[slot] = range;
        if (wantsStrings_) strings_[slot] = Value(regex_.textOfRange(range));
    }

    void call(Range match) {
        // Blocks get a null pointer in place of strings when the options say they are not
        // required.
        const Value* strings = wantsStrings_ ? strings_.data() : nullptr;
        ++calls_;
        if (!request_.replacementBlock) {
            (*request_.matchBlock)(count_, strings, ranges_.data(), &stop_);
            return;
        }
        // For "a1b2" with both digits replaced by "X", the calls append "a", "X", "b", "X" and
        // copiedTo_ ends at 4.
        append(Range{copiedTo_, match.location - copiedTo_});
        Value replacement = (*request_.replacementBlock)(count_, strings, ranges_.data(), &stop_);
        // A result that is not a string adds nothing, which deletes the match. A replacement
        // returned along with a stop request still counts.
        if (replacement.isString()) replaced_ += replacement.str();
        copiedTo_ = match.end();
    }

    void append(Range range) { replaced_ += regex_.textOfRange(range); }

    const RKLEnumerationRequest& request_;
    RKLCachedRegex& regex_;
    Range range_;
    // Declared before ranges_ and strings_, whose sizes depend on it and on wantsStrings_; members
    // are initialized in declaration order.
    size_t count_;
    bool wantsStrings_;
    std::vector<Range> ranges_;
    std::vector<Value> strings_;
    size_t copiedTo_;
    std::string replaced_;
    bool stop_ = false;
    long calls_ = 0;
};

bool enumerationOptionsValid(const RKLEnumerationRequest& request) {
    RKLRegexEnumerationOptions options = request.enumerationOptions;
    // Refuses bits outside the three known options.
    if (options & ~kEnumerationOptionBits) return false;
    // One option does without captured strings and the other selects a kind of them, so the two
    // cannot be combined.
    if ((options & RKLRegexEnumerationCapturedStringsNotRequired) && (options & RKLRegexEnumerationFastCapturedStrings))
        return false;
    return !(options & RKLRegexEnumerationReleaseStringReturnedByReplacementBlock) ||
           request.blockOp == RKLBlockEnumerationReplaceOp;
}

}  // namespace

RKLEnumerationResult rkl_performEnumerationUsingBlock(const RKLEnumerationRequest& request) {
    if (request.error) *request.error = nullptr;
    requirePatternAndText(request.method, request.regex, request.string);
    if (!enumerationOptionsValid(request))
        raise(RKLException::kInvalidArgumentException, request.method,
              "The RKLRegexEnumerationOptions argument is not valid.");
    std::u16string units = utf8ToUtf16(request.string.str());
    // Needs the unit count, so it has to run before the units are moved into the helper below.
    // Handing them over saves a second conversion.
    Range range = rkl_checkRange(request.method, request.range, units.size());
    auto helper = RKLBlockEnumerationHelper::createWithRegex(request.regex, request.options, request.string,
                                                             std::move(units), range, request.error, request.method);
    if (!helper) return {};

    RKLCachedRegex& regex = helper->cachedRegex();
    // Keeps references to the request and to the helper's pattern; helper is declared earlier and
    // so outlives it.
    BlockEnumeration enumeration(request, regex, range);
    UErrorCode status = U_ZERO_ERROR;
    if (!enumeration.run(status)) {
        // The details are built only when the caller passed somewhere to put them. Blocks that
        // already ran are not undone, but no replaced text is returned.
        if (request.error) {
            Value info = subjectUserInfo(status, request.regex, request.options, request.string, range);
            info.setObject(Value(request.enumerationOptions), RKLICURegexEnumerationOptionsErrorKey);
            *request.error = rkl_enumerationError(status, info);
        }
        return {};
    }
    RKLEnumerationResult result;
    result.completed = true;
    if (request.blockOp != RKLBlockEnumerationReplaceOp) return result;
    // The block ran once per replacement, so the number of calls is the number of replacements.
    result.replaced = enumeration.calls();
    if (request.inPlace) {
        // With no replacements the value stays unset; otherwise it is the whole text, with the
        // part outside the range unchanged.
        if (result.replaced > 0) result.value = spliced(regex.units(), range, utf8ToUtf16(enumeration.replacedText()));
    } else {
        // Covers the range alone, and is set even when nothing matched.
        result.value = Value(enumeration.replacedText());
    }
    return result;
}

}  // namespace hv
