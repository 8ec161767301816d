/*
 * Builds the forms in which names are compared, and escapes text for URLs byte by byte. folded
 * comes first: sortKey cuts an article from its result, textKey takes the first character of the
 * sort form, and matches compares the stems of folded words. Nothing is kept between calls.
 */
#include "tests/support/FakeLibraryText.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace hv::FakeLibraryText {

namespace {

// Base letters of U+00C0...U+00FF; '*' keeps the character (the signs × and ÷).
constexpr std::string_view Latin1Letters = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO*OUUUUYTY";

// Each ends in a space, so "THEATRE" keeps its start, and is in upper case because it is compared
// with folded text.
constexpr std::string_view Articles[] = {"THE ", "EL ", "LA ", "LOS ", "LAS ", "LE ", "LES "};

// The length of a UTF-8 character by its first byte. A stray continuation byte counts as 1, so a
// loop over broken text still moves on.
size_t characterLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return (lead & 0xF8) == 0xF0 ? 4 : 1;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) found.push_back(word);
    return found;
}

// A folded word without its plural or "y" ending, the way the server's
// full-text search stems words: "STUDIES" and "STUDY" both give "STUDI".
std::string stem(std::string word) {
    auto endsWith = [&](std::string_view ending) { return word.size() > ending.size() && word.ends_with(ending); };
    // Must come before the plain "S" case, which would leave "STUDIE" and no longer agree with
    // "STUDY".
    if (endsWith("IES")) return word.substr(0, word.size() - 2);
    if (endsWith("Y")) return word.substr(0, word.size() - 1) + "I";
    if (endsWith("S") && !endsWith("SS")) return word.substr(0, word.size() - 1);
    return word;
}

}  // namespace

std::string folded(std::string_view name) {
    std::string text;
    for (size_t at = 0; at < name.size();) {
        unsigned char lead = static_cast<unsigned char>(name[at]);
        // Cut to the bytes left, so a character broken off at the end is not read past the text.
        size_t length = std::min(characterLength(lead), name.size() - at);
        if (length == 1) {
            text += lead >= 'a' && lead <= 'z' ? char(lead - 'a' + 'A') : char(lead);
        } else {
            // "É" is C3 89: (3 << 6) | 9 is 0xC9, entry 9 of the table, "E".
            unsigned codePoint = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(name[at + 1]) & 0x3Fu);
            bool latin1 = length == 2 && codePoint >= 0xC0 && codePoint <= 0xFF && Latin1Letters[codePoint - 0xC0] != '*';
            text += latin1 ? std::string(1, Latin1Letters[codePoint - 0xC0]) : std::string(name.substr(at, length));
        }
        at += length;
    }
    return text;
}

// At most one article goes, and only when something follows it: "The The" gives "THE".
std::string sortKey(std::string_view name) {
    std::string key = folded(name);
    for (std::string_view article : Articles)
        if (key.size() > article.size() && key.compare(0, article.size(), article) == 0)
            return key.substr(article.size());
    return key;
}

std::string textKey(std::string_view name) {
    std::string key = sortKey(name);
    return key.substr(0, key.empty() ? 0 : characterLength(static_cast<unsigned char>(key[0])));
}

// The words of the term may match in any order; a term without words finds nothing.
bool matches(std::string_view name, std::string_view term) {
    std::vector<std::string> nameStems;
    for (const std::string& word : words(folded(name))) nameStems.push_back(stem(word));
    std::vector<std::string> termWords = words(folded(term));
    if (termWords.empty()) return false;
    for (const std::string& word : termWords) {
        std::string wanted = stem(word);
        bool found = std::any_of(nameStems.begin(), nameStems.end(),
                                 [&](const std::string& candidate) { return candidate.rfind(wanted, 0) == 0; });
        if (!found) return false;
    }
    return true;
}

std::string percentEscaped(std::string_view text) {
    std::string escaped;
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F; a space becomes "%20".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_';
        if (plain) {
            escaped += char(c);
            continue;
        }
        static constexpr char Hex[] = "0123456789ABCDEF";
        escaped += {'%', Hex[c >> 4], Hex[c & 15]};
    }
    return escaped;
}

std::string percentUnescaped(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits are checked first because std::stoi throws on text without a number. Decoded
        // bytes are not read again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            plain += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace hv::FakeLibraryText
