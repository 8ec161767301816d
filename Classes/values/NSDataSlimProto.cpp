/*
 * Reads numbers, texts and hex dumps out of a byte packet at caller-given positions. The text and
 * hex readers first clip their range with bytesInside, while the number reader checks byte by
 * byte, because a missing byte must still shift the number.
 */
#include "NSDataSlimProto.h"

#include <string_view>

#include "Platform/Foundation/Crypto.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// The bytes of the range that lie inside the data.
std::span<const uint8_t> bytesInside(std::span<const uint8_t> data, size_t position, size_t length) {
    // This check must come first: the subtraction below is unsigned and would wrap for a position
    // past the end.
    if (position >= data.size()) return {};
    return data.subspan(position, std::min(length, data.size() - position));
}

}  // namespace

uint32_t unpackNumberFromPosition(std::span<const uint8_t> data, size_t position, size_t length) {
    // Each byte shifts the earlier ones out after four, so only the last four count.
    size_t first = length > 4 ? length - 4 : 0;
    uint32_t number = 0;
    for (size_t i = first; i < length; ++i) {
        // Comparing i with the bytes left avoids position + i, which could wrap for a huge
        // position. Two bytes read at the last byte 0x12 give 0x1200.
        bool inside = position < data.size() && i < data.size() - position;
        number = (number << 8) | (inside ? data[position + i] : 0);
    }
    return number;
}

Value unpackNSNumberAsIntFromPosition(std::span<const uint8_t> data, size_t position, size_t length) {
    return Value(unpackNumberFromPosition(data, position, length));
}

Value unpackStringFromPosition(std::span<const uint8_t> data, size_t position, size_t length) {
    auto bytes = bytesInside(data, position, length);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return isValidUtf8(text) ? Value(text) : Value();
}

Value unpackStringFromPosition(std::span<const uint8_t> data, size_t position) {
    // The whole size serves as "to the end", since bytesInside cuts it to what follows the
    // position.
    return unpackStringFromPosition(data, position, data.size());
}

std::string unpackHexStringFromPosition(std::span<const uint8_t> data, size_t position, size_t length) {
    auto bytes = bytesInside(data, position, length);
    return Crypto::hexString(bytes.data(), bytes.size());
}

std::string unpackHexStringFromPosition(std::span<const uint8_t> data, size_t position) {
    return unpackHexStringFromPosition(data, position, data.size());
}

}  // namespace hv
