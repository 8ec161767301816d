#pragma once

#include <string_view>

namespace hv {

// Small scanners for protocol text: header fields, chunk sizes, strings files.
// Any thread.

// Spaces and tabs at both ends removed.
std::string_view trimmedBlanks(std::string_view text);
// ASCII white space (space, tab, CR, LF, vertical tab, form feed) at both ends removed.
std::string_view trimmedWhitespace(std::string_view text);
// The value of a hexadecimal digit in either case; -1 for any other byte.
int hexDigitValue(char c);

}  // namespace hv
