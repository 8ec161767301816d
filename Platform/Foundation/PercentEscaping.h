#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hv {

// A text made safe as one component of a URL (a query value, a mailto:
// header): every byte but RFC 3986's unreserved characters (letters,
// digits, "-", "." , "_", "~") and those the caller keeps becomes "%" and
// two upper-case hexadecimal digits, so a value's "&", "=", "?", "+" and
// line breaks cannot change the URL it is put in. UTF-8 goes byte by byte.
// Any thread.
std::string percentEscapedComponent(std::string_view text, std::string_view kept = {});

// A URL's text made loadable as the platform's legacy escaping does it
// (stringByAddingPercentEscapesUsingEncoding:): spaces, controls,
// non-ASCII bytes and the characters a URL never holds as they are
// ("\"#%<>[\\]^`{|}") escaped; everything else, the URL's own "/", "?",
// "&" and "=" among them, stays. Any thread.
std::string percentEscapedURLText(std::string_view text);

// Printable ASCII ("!" to "~") stays but for the characters in `escaped`;
// those, spaces, controls and non-ASCII bytes are escaped. For a URL put
// whole inside another one's path or query. Any thread.
std::string percentEscapedPrintable(std::string_view text, std::string_view escaped);

// A form field's name or value as an HTML form posts it
// (application/x-www-form-urlencoded): letters, digits, "-", "_", "." and
// "*" stay, a space becomes "+", every other byte is escaped. Any thread.
std::string percentEscapedFormField(std::string_view text);

// Every byte `keeps` does not keep becomes "%" and two upper-case
// hexadecimal digits: the rule of escapers with other sets.
template <class Keeps>
std::string percentEscapedWhere(std::string_view text, Keeps keeps) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text) {
        if (keeps(c)) {
            escaped += char(c);
        } else {
            escaped += '%';
            escaped += kHexDigits[c >> 4];
            escaped += kHexDigits[c & 0xF];
        }
    }
    return escaped;
}

// Every "%" with two hexadecimal digits becomes its byte, in one pass
// ("%2520" gives "%20"); a "%" without two digits stays as it is.
std::string percentDecoded(std::string_view text);
// The same, for a text that must be whole: nothing when a "%" lacks its two
// digits.
std::optional<std::string> percentDecodedStrictly(std::string_view text);

}  // namespace hv
