/*
 * Trims and cuts protocol text and reads hex digits. Each pair of trimming or cutting functions
 * shares one template and differs just in the test or search it passes in. Trimming returns a view
 * into the caller's text, cutting returns copies.
 */
#include "TextScan.h"

namespace hv {

namespace {

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool isWhitespace(char c) { return isSpaceOrTab(c) || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The first loop may use up a text that is all strippable; the empty check then ends the second.
template <class Predicate>
std::string_view trimmedWhere(std::string_view text, Predicate strip) {
    while (!text.empty() && strip(text.front())) text.remove_prefix(1);
    while (!text.empty() && strip(text.back())) text.remove_suffix(1);
    return text;
}

// Cuts at every place `find` reports from a start, stepping over the
// separator's length.
template <class Find>
std::vector<std::string> cutWhere(std::string_view text, size_t separatorLength, Find find) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t found; (found = find(start)) != std::string_view::npos; start = found + separatorLength)
        parts.emplace_back(text.substr(start, found - start));
    // The rest after the last separator is added even when empty: "a,,b" gives "a", "", "b" and
    // "a," gives "a", "".
    parts.emplace_back(text.substr(start));
    return parts;
}

}  // namespace

std::string_view trimmedBlanks(std::string_view text) { return trimmedWhere(text, isSpaceOrTab); }

std::string_view trimmedWhitespace(std::string_view text) { return trimmedWhere(text, isWhitespace); }

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::vector<std::string> componentsSeparatedBy(std::string_view text, std::string_view separator) {
    return cutWhere(text, separator.size(), [&](size_t start) { return text.find(separator, start); });
}

std::vector<std::string> componentsSeparatedByAny(std::string_view text, std::string_view separators) {
    // The separators are single bytes, so each cut steps over one.
    return cutWhere(text, 1, [&](size_t start) { return text.find_first_of(separators, start); });
}

}  // namespace hv
