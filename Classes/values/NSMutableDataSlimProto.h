#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// Writes of the binary set-up protocols: unsigned big-endian fields and texts.
// Any thread.

// Exactly length bytes holding the number: bytes that do not fit are
// dropped, bytes beyond its four are 0.
std::vector<uint8_t> packNumber(uint32_t number, size_t length);
std::vector<uint8_t>& appendPackedNumber(std::vector<uint8_t>& data, uint32_t number, size_t length);
// Appends a number value, or a text read by unsignedIntValue(text). Anything
// else is a caller's fault: it logs "NSMutableData:appendPackedNSNumberAsInt
// invalid param", leaves the data unchanged and returns false.
bool appendPackedNSNumberAsInt(std::vector<uint8_t>& data, const Value& number, size_t length);
// The text's UTF-8 bytes, with one terminating zero byte when withEOS is set.
std::vector<uint8_t>& appendString(std::vector<uint8_t>& data, std::string_view text, bool withEOS = false);

}  // namespace hv
