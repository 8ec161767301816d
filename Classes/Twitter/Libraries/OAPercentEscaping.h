#pragma once

#include <string>
#include <string_view>

namespace hv {

// The two halves of the signing's percent-encodings. Any thread.

// Every byte the predicate does not keep becomes "%" and two upper-case hex digits.
std::string percentEscaped(std::string_view text, bool (*keeps)(unsigned char byte));
// Every "%" with two hex digits becomes its byte, in one pass ("%2520" gives
// "%20"); a "%" without two hex digits stays as it is.
std::string percentDecoded(std::string_view text);

}  // namespace hv
