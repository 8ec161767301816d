/*
 * Turns bytes into "%XX" and back without regard to characters: a two-byte UTF-8 letter whose
 * bytes are not kept becomes two escapes.
 */
#include "Classes/Twitter/Libraries/OAPercentEscaping.h"

namespace hv {

namespace {

int OAPercentEscapingHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentEscaped(std::string_view text, bool (*keeps)(unsigned char byte)) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // char may be signed: without the cast, a byte from 0x80 up could be negative and index
        // outside the digits.
        auto byte = static_cast<unsigned char>(c);
        if (keeps(byte)) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%": "%41" passes at i = 0, as 2 < 3, while a "%4" at the
        // end is copied as it stands.
        int high = text[i] == '%' && i + 2 < text.size() ? OAPercentEscapingHexValue(text[i + 1]) : -1;
        int low = high >= 0 ? OAPercentEscapingHexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace hv
