/*
 * Converts between UTF-8 and UTF-16 and checks or measures UTF-8. The readers of UTF-8 advance by
 * utf8StepAt(), whose length is at least one byte, so they also get through ill-formed text. Both
 * directions put U+FFFD where the input cannot be decoded.
 */
#include "Utf8.h"

namespace hv {

uint32_t codePointAt(const char* p, Utf8Step step) {
    if (!step.wellFormed) return 0xFFFD;
    // Indexed by length - 1, the mask drops the length marker of the lead byte. E2 82 AC starts as
    // 2, becomes 0x82 and then 0x20AC.
    static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
    uint32_t codePoint = static_cast<unsigned char>(p[0]) & kLeadBits[step.length - 1];
    for (size_t k = 1; k < step.length; ++k) codePoint = (codePoint << 6) | (static_cast<unsigned char>(p[k]) & 0x3F);
    return codePoint;
}

bool isValidUtf8(std::string_view text) {
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); p != end;) {
        Utf8Step step = utf8StepAt(p, end);
        if (!step.wellFormed) return false;
        p += step.length;
    }
    return true;
}

size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    const char* end = utf8.data() + utf8.size();
    for (const char* p = utf8.data(); p != end;) {
        Utf8Step step = utf8StepAt(p, end);
        // An ill-formed step counts one unit, which keeps this equal to the length utf8ToUtf16()
        // produces.
        units += step.wellFormed && step.length == 4 ? 2 : 1;  // four-byte sequences need a pair
        p += step.length;
    }
    return units;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // No step yields more units than it has bytes, so this is enough for the whole result.
    out.reserve(utf8.size());
    const char* end = utf8.data() + utf8.size();
    for (const char* p = utf8.data(); p != end;) {
        Utf8Step step = utf8StepAt(p, end);
        uint32_t codePoint = codePointAt(p, step);
        p += step.length;
        if (codePoint >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
            codePoint -= 0x10000;
            out.push_back(char16_t(0xD800 + (codePoint >> 10)));
            out.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out.push_back(char16_t(codePoint));
        }
    }
    return out;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low half was consumed with its pair; without this step it would be read again as
            // unpaired.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace hv
