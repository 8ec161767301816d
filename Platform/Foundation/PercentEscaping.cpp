#include "PercentEscaping.h"

namespace hv {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string percentEscapedComponent(std::string_view text, std::string_view kept) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c) || kept.find(char(c)) != std::string_view::npos) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += kHexDigits[c >> 4];
            escaped += kHexDigits[c & 0xF];
        }
    }
    return escaped;
}

}  // namespace hv
