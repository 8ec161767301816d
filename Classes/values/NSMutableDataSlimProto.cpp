/*
 * Appends numbers and texts to a growing byte buffer. The number writers end in
 * appendPackedNumber, which fixes the byte order, and the Value form first picks the conversion by
 * the value's kind.
 */
#include "NSMutableDataSlimProto.h"

#include "NSStringHovra.h"
#include "Platform/Foundation/Log.h"

namespace hv {

std::vector<uint8_t> packNumber(uint32_t number, size_t length) {
    std::vector<uint8_t> bytes;
    appendPackedNumber(bytes, number, length);
    return bytes;
}

std::vector<uint8_t>& appendPackedNumber(std::vector<uint8_t>& data, uint32_t number, size_t length) {
    data.reserve(data.size() + length);
    // Counts down so the highest byte goes first: 0x1234 in three bytes gives 00 12 34. The test
    // for i < 4 also avoids shifting a 32-bit number by 32 or more, which is undefined.
    for (size_t i = length; i-- > 0;) data.push_back(i < 4 ? uint8_t(number >> (8 * i)) : 0);
    return data;
}

bool appendPackedNSNumberAsInt(std::vector<uint8_t>& data, const Value& number, size_t length) {
    if (number.isString()) {
        appendPackedNumber(data, unsignedIntValue(number.str()), length);
    } else if (number.isNumber()) {
        appendPackedNumber(data, number.unsignedIntValue(), length);
    } else {
        HVLog("NSMutableData:appendPackedNSNumberAsInt invalid param");
        return false;
    }
    return true;
}

std::vector<uint8_t>& appendString(std::vector<uint8_t>& data, std::string_view text, bool withEOS) {
    data.insert(data.end(), text.begin(), text.end());
    if (withEOS) data.push_back(0);
    return data;
}

}  // namespace hv
