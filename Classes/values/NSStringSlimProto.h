#pragma once

#include <cstddef>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace hv {

// Hardware address texts of the binary set-up protocols. The readers take
// any value and give nil unless it is data holding every byte they read. Any
// thread.

// "0A:1B:2C:3D:4E:5F" of six bytes.
Value stringWithMACData(const Value& data, size_t position = 0);
// "192.168.1.10" of four bytes.
Value stringWithIPData(const Value& data, size_t position = 0);
// Upper-case hex pairs without separators, of 16 bytes unless told otherwise.
Value stringWithUUIDData(const Value& data, size_t position = 0, size_t length = 16);

// The six bytes of a MAC text: exactly six ":"-separated hex numbers of at
// most 255; nil otherwise.
Value MACData(std::string_view text);
// The 16 bytes of the text's last 32 characters read as hex pairs; nil for a
// shorter text or a pair that is not hex.
Value UUIDData(std::string_view text);

}  // namespace hv
