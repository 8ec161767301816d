#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace hv {

// The bytes in Base64 (RFC 4648's alphabet, "=" padding). With a line length,
// a "\n" follows each group of four characters that brings the line to that
// length or past it: at 80 every line holds exactly 80 characters, and a
// text of exactly 80 ends in "\n". 0: one line. Any thread.
std::string base64EncodingWithLineLength(std::span<const uint8_t> bytes, unsigned lineLength);

}  // namespace hv
