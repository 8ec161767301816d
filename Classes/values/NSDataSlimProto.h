#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Platform/Foundation/Value.h"

namespace hv {

// Reads of the binary set-up protocols: big-endian fields and texts at byte
// positions of a packet that came from the network. Nothing reads outside
// the data: missing bytes of a number count as 0, texts are cut at the end.
// Any thread.

// The unsigned big-endian number of the length bytes from the position; of a
// field longer than four bytes only the last four remain.
uint32_t unpackNumberFromPosition(std::span<const uint8_t> data, size_t position, size_t length);
// The same number as a number value.
Value unpackNSNumberAsIntFromPosition(std::span<const uint8_t> data, size_t position, size_t length);
// The UTF-8 text of the bytes (empty at or past the end); nil when they are not UTF-8.
Value unpackStringFromPosition(std::span<const uint8_t> data, size_t position, size_t length);
Value unpackStringFromPosition(std::span<const uint8_t> data, size_t position);
// Lower-case hex text of the bytes.
std::string unpackHexStringFromPosition(std::span<const uint8_t> data, size_t position, size_t length);
std::string unpackHexStringFromPosition(std::span<const uint8_t> data, size_t position);

}  // namespace hv
