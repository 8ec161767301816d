// Builds a value from any bytes (strings of arbitrary bytes, doubles and
// integers of arbitrary bits, decimals, nested in arrays and dictionaries),
// writes it and reads the text back. The text must be well-formed UTF-8 and
// read back as the value with each string repaired (every maximal ill-formed
// subpart as one U+FFFD) and every number the same, doubles bit for bit.
//
// Input: one byte of flags (bit 0: human-readable output), then one value:
// a byte whose low three bits choose its kind, followed by its content.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/JSON/ZbJsonParser.h"
#include "Classes/JSON/ZbJsonWriter.h"
#include "Platform/Foundation/Utf8.h"

namespace {

constexpr int kMaxDepth = 32;

void check(bool condition) {
    if (!condition) std::abort();
}

// The input, read from the front; past its end every byte reads as 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint64_t word() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value = value << 8 | byte();
        return value;
    }
    std::string bytes(size_t count) {
        std::string text;
        while (count-- != 0 && at_ < size_) text += char(data_[at_++]);
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The value as built, and as it must read back.
struct Built {
    hv::Value written;
    hv::Value expected;
};

// What the writer makes of a string: the same text when it is UTF-8.
std::string repaired(std::string_view text) { return hv::utf16ToUtf8(hv::utf8ToUtf16(text)); }

Built same(const hv::Value& value) { return {value, value}; }

Built buildValue(Input& in, int depth);

Built buildString(Input& in) {
    std::string text = in.bytes(in.byte());
    return {hv::Value(text), hv::Value(repaired(text))};
}

// A decimal of up to 40 digits (it keeps 38), or null when its exponent is
// beyond a decimal's range.
Built buildDecimal(Input& in) {
    uint8_t shape = in.byte();
    std::string text = shape & 1 ? "-" : "";
    text += std::to_string(in.word());
    text += std::to_string(in.word());
    text += "e" + std::to_string(int(int8_t(in.byte())) - (shape >> 1 & 0x1F));
    auto decimal = hv::Decimal::fromString(text);
    return same(decimal ? hv::Value(*decimal) : hv::Value::null());
}

Built buildArray(Input& in, int depth) {
    Built array{hv::Value::array(), hv::Value::array()};
    for (int count = in.byte() % 8; count != 0; --count) {
        Built item = buildValue(in, depth + 1);
        array.written.addObject(item.written);
        array.expected.addObject(item.expected);
    }
    return array;
}

// Keys that differ only in their ill-formed bytes repair to one key, which
// the reader keeps once, at its first place in the text, with the value of
// its last place.
Built buildDictionary(Input& in, int depth) {
    std::vector<std::pair<Built, Built>> members;
    Built dictionary{hv::Value::dictionary(), hv::Value::dictionary()};
    for (int count = in.byte() % 8; count != 0; --count) {
        Built key = buildString(in);
        Built member = buildValue(in, depth + 1);
        dictionary.written.setObject(member.written, key.written);
        members.emplace_back(std::move(key), std::move(member));
    }
    // The written dictionary holds each of its keys' last value.
    for (const auto& entry : dictionary.written.entries()) {
        std::string_view key = entry.first.str();
        auto last = std::find_if(members.rbegin(), members.rend(),
                                 [&](const auto& member) { return member.first.written.str() == key; });
        dictionary.expected.setObject(last->second.expected, last->first.expected);
    }
    return dictionary;
}

Built buildValue(Input& in, int depth) {
    uint8_t kind = in.byte() & 7;
    if (depth == kMaxDepth && kind >= 6) kind = 0;
    switch (kind) {
    case 0: return buildString(in);
    case 1: {
        // NaN and infinities have no JSON text: the writer refuses them.
        double real = std::bit_cast<double>(in.word());
        return same(std::isfinite(real) ? hv::Value(real) : hv::Value::null());
    }
    case 2: return same(hv::Value(int64_t(in.word())));
    case 3: return same(hv::Value(in.word()));
    case 4: return buildDecimal(in);
    case 5: return same(in.byte() & 1 ? hv::Value::boolean(in.byte() & 1) : hv::Value::null());
    case 6: return buildArray(in, depth);
    default: return buildDictionary(in, depth);
    }
}

bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Numbers by kind and value (a double by its bits: integral doubles read back
// as integers or decimals), strings by their bytes, containers in order.
bool readsAs(const hv::Value& read, const hv::Value& expected) {
    switch (expected.kind()) {
    case hv::Value::Kind::Real: return read.isNumber() && !read.isBool() && sameBits(read.doubleValue(), expected.doubleValue());
    case hv::Value::Kind::Integer:
    case hv::Value::Kind::Decimal:
    case hv::Value::Kind::Bool: return read.kind() == expected.kind() && read.isEqual(expected);
    case hv::Value::Kind::Null: return read.isNull();
    case hv::Value::Kind::String: return read.isString() && read.str() == expected.str();
    case hv::Value::Kind::Array: {
        if (!read.isArray() || read.count() != expected.count()) return false;
        for (size_t i = 0; i < expected.count(); ++i)
            if (!readsAs(read.items()[i], expected.items()[i])) return false;
        return true;
    }
    case hv::Value::Kind::Dictionary: {
        if (!read.isDictionary() || read.count() != expected.count()) return false;
        for (size_t i = 0; i < expected.count(); ++i) {
            const auto& [key, value] = read.entries()[i];
            const auto& [expectedKey, expectedValue] = expected.entries()[i];
            if (!key.isString() || key.str() != expectedKey.str() || !readsAs(value, expectedValue)) return false;
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    hv::ZbJsonWriter writer;
    writer.setHumanReadable(in.byte() & 1);
    Built value = buildValue(in, 0);

    auto text = writer.stringWithFragment(value.written);
    check(text.has_value());
    check(hv::isValidUtf8(*text));
    hv::ZbJsonParser parser;
    hv::Value read = parser.fragmentWithString(*text);
    check(!read.isNil());
    check(readsAs(read, value.expected));
    return 0;
}
