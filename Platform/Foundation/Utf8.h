#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

// Strings are UTF-8; where the system counts characters (lengths, ranges,
// regular-expression positions) it counts UTF-16 units, through these. Any
// thread.
bool isValidUtf8(std::string_view text);
size_t utf16Length(std::string_view utf8);
std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);
// Appends one code point (U+0000..U+10FFFF, surrogates excluded) as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace hv
