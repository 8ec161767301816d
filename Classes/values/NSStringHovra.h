#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hv {

// The SHA-1 digest of the text's UTF-8 bytes as 40 lower-case hex digits
// (artwork cache names, list hashes, account request signatures). Any thread,
// as every function here.
std::string getSHA1Hash(std::string_view text);

// The text's leading integer (64-bit), reduced by its signed remainder of
// division by 0xFFFFFFFF (not 2^32), of which the low 32 bits are kept: so
// "4294967295" gives 0, "4294967296" gives 1 and "-1" gives 4294967295.
// The binary packers use it when handed a text instead of a number.
uint32_t unsignedIntValue(std::string_view text);

// Joins a URL and a path component with exactly one "/" at the seam; a
// component of "/" alone makes sure the URL ends in "/".
std::string stringByAppendingURLPathComponent(std::string_view base, std::string_view component);

}  // namespace hv
