#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hv {

// Small scanners for protocol text: header fields, chunk sizes, strings files.
// Any thread.

// Spaces and tabs at both ends removed.
std::string_view trimmedBlanks(std::string_view text);
// ASCII white space (space, tab, CR, LF, vertical tab, form feed) at both ends removed.
std::string_view trimmedWhitespace(std::string_view text);
// The value of a hexadecimal digit in either case; -1 for any other byte.
int hexDigitValue(char c);
// The parts between the separators, empty ones kept: a text without the
// separator is one part, an empty text one empty part.
std::vector<std::string> componentsSeparatedBy(std::string_view text, std::string_view separator);
// The same, cut at every byte that is one of `separators`.
std::vector<std::string> componentsSeparatedByAny(std::string_view text, std::string_view separators);

}  // namespace hv
