#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

// Strings are UTF-8; where the system counts characters (lengths, ranges,
// regular-expression positions) it counts UTF-16 units, through these. Any
// thread.
bool isValidUtf8(std::string_view text);
// Each maximal ill-formed subpart (see Utf8Step) becomes one U+FFFD, and
// counts as one unit.
size_t utf16Length(std::string_view utf8);
std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
// Appends one code point (U+0000..U+10FFFF, surrogates excluded) as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

// The bytes at the start of a piece of UTF-8 text: a well-formed sequence, or
// an ill-formed one's maximal subpart (the longest start of a well-formed
// sequence found there, at least one byte), which a decoder replaces with one
// U+FFFD, as ICU and the WHATWG decoder do.
struct Utf8Step {
    size_t length;
    bool wellFormed;
};

// The step at p, for p < end; the bytes that may follow each lead byte are
// those of the Unicode Standard's table of well-formed sequences. Inline: the
// JSON reader and writer call it for every character beyond ASCII.
inline Utf8Step utf8StepAt(const char* p, const char* end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    unsigned char lead = bytes[0];
    if (lead < 0x80) return {1, true};
    size_t continuations;
    // The range of the byte after the lead; later ones are 0x80..0xBF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return {1, false};
    }
    size_t available = size_t(end - p);
    for (size_t k = 1; k <= continuations; ++k) {
        if (k == available || bytes[k] < low || bytes[k] > high) return {k, false};
        low = 0x80, high = 0xBF;
    }
    return {continuations + 1, true};
}

// The code point of the step at p: U+FFFD for an ill-formed one.
uint32_t codePointAt(const char* p, Utf8Step step);

}  // namespace hv
