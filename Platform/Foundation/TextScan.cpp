#include "TextScan.h"

namespace hv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isWhitespace(char c) { return isBlank(c) || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

template <class Predicate>
std::string_view trimmedWhere(std::string_view text, Predicate strip) {
    while (!text.empty() && strip(text.front())) text.remove_prefix(1);
    while (!text.empty() && strip(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view trimmedBlanks(std::string_view text) { return trimmedWhere(text, isBlank); }

std::string_view trimmedWhitespace(std::string_view text) { return trimmedWhere(text, isWhitespace); }

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace hv
