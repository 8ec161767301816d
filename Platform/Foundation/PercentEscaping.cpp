/*
 * Turns bytes into "%XX" and back. Each escaper chooses which bytes to keep and leaves the rest to
 * percentEscapedWhere. Both decoders share one loop and differ only in what a malformed "%" does.
 */
#include "PercentEscaping.h"

#include <algorithm>

#include "TextScan.h"

namespace hv {

namespace {

bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUnreserved(unsigned char c) { return isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Space (0x20) and delete (0x7F) fall outside, so both get escaped.
bool isPrintableAscii(unsigned char c) { return c > 0x20 && c < 0x7F; }

// Decodes every "%" with two hexadecimal digits; a "%" without them stays
// as it is, or, when `strict`, makes the whole text unreadable.
std::optional<std::string> decoded(std::string_view text, bool strict) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        // Both digits must lie inside the text: in "%4", index + 2 equals the size, so high is -1
        // and no digit is read.
        int high = index + 2 < text.size() ? hexDigitValue(text[index + 1]) : -1;
        int low = high >= 0 ? hexDigitValue(text[index + 2]) : -1;
        if (low < 0) {
            if (strict) return std::nullopt;
            decoded += text[index];
            continue;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter "A".
        decoded += char(high * 16 + low);
        index += 2;
    }
    return decoded;
}

}  // namespace

std::string percentEscapedComponent(std::string_view text, std::string_view kept) {
    return percentEscapedWhere(
        text, [kept](unsigned char c) { return isUnreserved(c) || kept.find(char(c)) != std::string_view::npos; });
}

// "%" is in the set, so text already escaped is escaped again: "%20" becomes "%2520".
std::string percentEscapedURLText(std::string_view text) { return percentEscapedPrintable(text, "\"#%<>[\\]^`{|}"); }

std::string percentEscapedPrintable(std::string_view text, std::string_view escaped) {
    return percentEscapedWhere(text, [escaped](unsigned char c) {
        return isPrintableAscii(c) && escaped.find(char(c)) == std::string_view::npos;
    });
}

std::string percentEscapedFormField(std::string_view text) {
    // The space is kept only to become "+" below: "a b+c" goes through "a b%2Bc" to "a+b%2Bc".
    static constexpr std::string_view kKept = "-_.* ";
    std::string escaped = percentEscapedWhere(text, [](unsigned char c) {
        return isAsciiAlphanumeric(c) || kKept.find(char(c)) != std::string_view::npos;
    });
    // A "+" of the text itself was escaped above, so every one now is a space.
    std::replace(escaped.begin(), escaped.end(), ' ', '+');
    return escaped;
}

// Only strict decoding returns nothing, so there is a value to dereference here.
std::string percentDecoded(std::string_view text) { return *decoded(text, false); }

std::optional<std::string> percentDecodedStrictly(std::string_view text) { return decoded(text, true); }

}  // namespace hv
