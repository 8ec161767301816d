#include "StringComparison.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <climits>

namespace hv {

namespace {

constexpr unsigned collatedOptions = CaseInsensitiveCompare | NumericCompare | DiacriticInsensitiveCompare;

// Byte order of UTF-8 is code point order; UTF-16 order differs from it only
// in putting the lead bytes of U+E000..U+FFFF (EE, EF) after those of the
// supplementary planes (F0..F4). Every byte keeps a rank of its own, so
// ill-formed texts still get a total order.
int utf16Rank(unsigned char byte) { return byte == 0xEE || byte == 0xEF ? byte + 0x100 : byte; }

int compareLiterally(std::string_view a, std::string_view b) {
    auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (inA == a.end()) return inB == b.end() ? 0 : -1;
    if (inB == b.end()) return 1;
    return utf16Rank(static_cast<unsigned char>(*inA)) < utf16Rank(static_cast<unsigned char>(*inB)) ? -1 : 1;
}

UCollator* openRootCollator(UColAttributeValue strength, bool caseLevel, bool numeric) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    if (U_FAILURE(status)) return nullptr;
    ucol_setStrength(collator, strength);
    ucol_setAttribute(collator, UCOL_CASE_LEVEL, caseLevel ? UCOL_ON : UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, numeric ? UCOL_ON : UCOL_OFF, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

// The collation the case, digit and diacritic bits ask for.
UCollator* openCollator(unsigned options) {
    bool caseless = options & CaseInsensitiveCompare;
    bool diacriticless = options & DiacriticInsensitiveCompare;
    bool numeric = options & NumericCompare;
    if (caseless && diacriticless) return openRootCollator(UCOL_PRIMARY, false, numeric);
    if (caseless) return openRootCollator(UCOL_SECONDARY, false, numeric);
    // Base letters, then case: the case level weighs case without accents.
    if (diacriticless) return openRootCollator(UCOL_PRIMARY, true, numeric);
    return openRootCollator(UCOL_TERTIARY, false, numeric);
}

// ICU collators may not be shared between threads, and opening one costs far
// more than a comparison: each thread keeps one per option set.
class ThreadCollators {
public:
    ThreadCollators() = default;
    ThreadCollators(const ThreadCollators&) = delete;
    ThreadCollators& operator=(const ThreadCollators&) = delete;
    ~ThreadCollators() {
        for (UCollator* collator : byOptions_) {
            if (collator) ucol_close(collator);
        }
        if (tieBreaker_) ucol_close(tieBreaker_);
    }

    // Nullptr when ICU has no collation data; the caller then compares literally.
    UCollator* forOptions(unsigned options) {
        UCollator*& collator = byOptions_[slot(options)];
        if (!collator) collator = openCollator(options);
        return collator;
    }

    // Every level down to code points, for ties under the caller's options.
    UCollator* tieBreaker() {
        if (!tieBreaker_) tieBreaker_ = openRootCollator(UCOL_IDENTICAL, false, false);
        return tieBreaker_;
    }

private:
    // The three collated bits packed into 0..7.
    static unsigned slot(unsigned options) {
        return (options & CaseInsensitiveCompare ? 1 : 0) | (options & NumericCompare ? 2 : 0) |
               (options & DiacriticInsensitiveCompare ? 4 : 0);
    }

    UCollator* byOptions_[8] = {};
    UCollator* tieBreaker_ = nullptr;
};

ThreadCollators& threadCollators() {
    thread_local ThreadCollators collators;
    return collators;
}

int collate(UCollator* collator, std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result =
        ucol_strcollUTF8(collator, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), &status);
    if (U_FAILURE(status)) return compareLiterally(a, b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

}  // namespace

int compareStrings(std::string_view a, std::string_view b, unsigned options) {
    bool forced = options & ForcedOrderingCompare;
    UCollator* collator = nullptr;
    // ICU takes 32-bit lengths; texts beyond them compare literally.
    if ((options & collatedOptions) && a.size() <= INT32_MAX && b.size() <= INT32_MAX)
        collator = threadCollators().forOptions(options);
    if (!collator) return compareLiterally(a, b);
    int result = collate(collator, a, b);
    if (result != 0 || !forced) return result;
    if (UCollator* tieBreaker = threadCollators().tieBreaker()) result = collate(tieBreaker, a, b);
    return result != 0 ? result : compareLiterally(a, b);
}

}  // namespace hv
