#include "TextCase.h"

#include <unicode/ubrk.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <climits>
#include <optional>

#include "Utf8.h"

namespace hv {

namespace {

const std::string replacementCharacter = "\xEF\xBF\xBD";

// A character break iterator per thread: opening one loads its rules, far
// more work than finding one break.
class ThreadCharacterBreaks {
public:
    ThreadCharacterBreaks() {
        UErrorCode status = U_ZERO_ERROR;
        iterator_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) iterator_ = nullptr;
    }
    ThreadCharacterBreaks(const ThreadCharacterBreaks&) = delete;
    ThreadCharacterBreaks& operator=(const ThreadCharacterBreaks&) = delete;
    ~ThreadCharacterBreaks() {
        if (iterator_) ubrk_close(iterator_);
    }

    // The length in bytes of the first character of text; the first code
    // point's when ICU has no break rules.
    size_t firstCharacterLength(std::string_view text) {
        size_t codePoint = utf8StepAt(text.data(), text.data() + text.size()).length;
        if (!iterator_ || text.size() > INT32_MAX) return codePoint;
        UErrorCode status = U_ZERO_ERROR;
        UText utf8 = UTEXT_INITIALIZER;
        utext_openUTF8(&utf8, text.data(), int64_t(text.size()), &status);
        ubrk_setUText(iterator_, &utf8, &status);
        int32_t end = U_SUCCESS(status) ? ubrk_following(iterator_, 0) : UBRK_DONE;
        utext_close(&utf8);
        return end == UBRK_DONE ? codePoint : size_t(end);
    }

private:
    UBreakIterator* iterator_ = nullptr;
};

// Runs an ICU conversion into a buffer of the guessed size, and once more
// into one of the size ICU asked for when that was short. Nothing when it fails.
template <class Conversion>
std::optional<std::u16string> converted(size_t guess, Conversion conversion) {
    std::u16string result(guess, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = conversion(result.data(), int32_t(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.assign(size_t(length), u'\0');
        status = U_ZERO_ERROR;
        length = conversion(result.data(), int32_t(result.size()), &status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    result.resize(size_t(length));
    return result;
}

std::u16string uppercasedInRootLocale(const std::u16string& text) {
    auto upper = converted(text.size(), [&](UChar* out, int32_t capacity, UErrorCode* status) {
        return u_strToUpper(out, capacity, text.data(), int32_t(text.size()), "", status);
    });
    return upper.value_or(text);
}

std::u16string composed(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return text;
    auto result = converted(text.size(), [&](UChar* out, int32_t capacity, UErrorCode* status) {
        return unorm2_normalize(nfc, text.data(), int32_t(text.size()), out, capacity, status);
    });
    return result.value_or(text);
}

}  // namespace

std::string lowercased(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return result;
}

std::string uppercased(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return result;
}

std::string uppercasedFirstCharacter(std::string_view text) {
    if (text.empty()) return "";
    if (!utf8StepAt(text.data(), text.data() + text.size()).wellFormed) return replacementCharacter;
    thread_local ThreadCharacterBreaks breaks;
    std::string_view first = text.substr(0, breaks.firstCharacterLength(text));
    return utf16ToUtf8(composed(uppercasedInRootLocale(utf8ToUtf16(first))));
}

}  // namespace hv
