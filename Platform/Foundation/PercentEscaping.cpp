#include "PercentEscaping.h"

#include "TextScan.h"

namespace hv {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string percentEscapedComponent(std::string_view text, std::string_view kept) {
    return percentEscapedWhere(
        text, [kept](unsigned char c) { return isUnreserved(c) || kept.find(char(c)) != std::string_view::npos; });
}

std::string percentEscapedURLText(std::string_view text) {
    static constexpr std::string_view kNeverPlain = "\"#%<>[\\]^`{|}";
    return percentEscapedWhere(text, [](unsigned char c) {
        return c > 0x20 && c < 0x7F && kNeverPlain.find(char(c)) == std::string_view::npos;
    });
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        int high = text[index] == '%' && index + 2 < text.size() ? hexDigitValue(text[index + 1]) : -1;
        int low = high >= 0 ? hexDigitValue(text[index + 2]) : -1;
        if (low < 0) {
            decoded += text[index];
            continue;
        }
        decoded += char(high * 16 + low);
        index += 2;
    }
    return decoded;
}

}  // namespace hv
