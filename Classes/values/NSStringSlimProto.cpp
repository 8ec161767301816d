/*
 * Converts hardware addresses, IP addresses and UUIDs between packet bytes and text. Towards text,
 * holdsBytes checks the range before formatBytes reads it without checks of its own. Towards
 * bytes, the parsers accept a text completely or give nil, never a partial result.
 */
#include "NSStringSlimProto.h"

#include <string>
#include <vector>

#include "Platform/Foundation/TextScan.h"

namespace hv {

namespace {

bool holdsBytes(const Value& data, size_t position, size_t length) {
    // The position is checked first so that the unsigned subtraction cannot wrap; position +
    // length could overflow.
    return data.isData() && position <= data.count() && length <= data.count() - position;
}

enum class Digits { UpperHex, Decimal };

std::string formatBytes(const Value& data, size_t position, size_t length, Digits digits, std::string_view separator) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = data.bytes()[position + i];
        if (i > 0) text += separator;
        if (digits == Digits::Decimal) {
            text += std::to_string(byte);
        } else {
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
    }
    return text;
}

// A whole field of hex digits of at most 255 (leading zeros allowed).
int hexByte(std::string_view field) {
    // The empty field of "1::2" or of a trailing colon is refused here, not read as 0.
    if (field.empty()) return -1;
    int number = 0;
    for (char c : field) {
        int digit = hexDigitValue(c);
        if (digit < 0) return -1;
        number = number * 16 + digit;
        // Checked after each digit, so a long field stops before the int can overflow: "100" fails
        // at 256, while "00ff" passes as 255.
        if (number > 255) return -1;
    }
    return number;
}

}  // namespace

Value stringWithMACData(const Value& data, size_t position) {
    if (!holdsBytes(data, position, 6)) return Value();
    return Value(formatBytes(data, position, 6, Digits::UpperHex, ":"));
}

Value stringWithIPData(const Value& data, size_t position) {
    if (!holdsBytes(data, position, 4)) return Value();
    return Value(formatBytes(data, position, 4, Digits::Decimal, "."));
}

Value stringWithUUIDData(const Value& data, size_t position, size_t length) {
    if (!holdsBytes(data, position, length)) return Value();
    return Value(formatBytes(data, position, length, Digits::UpperHex, ""));
}

Value MACData(std::string_view text) {
    std::vector<uint8_t> bytes;
    for (;;) {
        size_t colon = text.find(':');
        int byte = hexByte(text.substr(0, colon));
        // Six bytes already held means this is a seventh field, which makes the text invalid.
        if (byte < 0 || bytes.size() == 6) return Value();
        bytes.push_back(uint8_t(byte));
        // The last field has no colon after it; npos + 1 would wrap to 0, so the loop must end
        // before the removal below.
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return bytes.size() == 6 ? Value::data(std::move(bytes)) : Value();
}

Value UUIDData(std::string_view text) {
    constexpr size_t hexLength = 32;
    if (text.size() < hexLength) return Value();
    // Just the last 32 characters count, so anything ahead of them is ignored unread. A dash among
    // those 32 is no hex digit and gives nil.
    text.remove_prefix(text.size() - hexLength);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hexLength; i += 2) {
        int high = hexDigitValue(text[i]);
        int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return Value();
        bytes.push_back(uint8_t(high * 16 + low));
    }
    return Value::data(std::move(bytes));
}

}  // namespace hv
