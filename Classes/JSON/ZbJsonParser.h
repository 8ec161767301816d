#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/SharedValue.h"
#include "Platform/Foundation/Value.h"
#include "ZbJsonBase.h"

namespace hv {

// Reads JSON text into Values: objects become dictionaries (in text order; a
// repeated key replaces the earlier value in place), arrays arrays, strings
// strings, numbers exact numbers (integers as 64-bit integers while they fit,
// anything else as a decimal of the exact text) unless no decimal holds them
// (see Decimal::nearestDouble), true and false Booleans and null the null
// value. Strings must be well-formed UTF-8. The text ends at its first NUL
// byte. One instance serves one thread at a time.
class ZbJsonParser : public ZbJsonBase {
public:
    // Any JSON value; nil on error, with the reasons in errorTrace(). A view
    // without data (std::string_view()) stands for a nil text.
    Value fragmentWithString(std::string_view text);
    // As fragmentWithString, but only an object or an array is accepted.
    Value objectWithString(std::string_view text);

private:
    bool scanValue(Value& value);
    bool scanRestOfArray(Value& array);
    bool scanRestOfDictionary(Value& dictionary);
    bool scanRestOfString(Value& string, bool isKey);
    Value interned(std::string_view text, bool isKey);
    bool scanEscape(std::string& out);
    bool scanUnicodeChar(std::string& out);
    bool scanHexQuad(uint32_t& quad);
    bool scanNumber(Value& number);
    bool scanLiteral(std::string_view rest, Value literal, const char* error, Value& value);
    [[gnu::noinline, gnu::cold]] bool failForKey(const Value& key);
    void skipWhiteSpace();
    bool atEnd() const { return c_ == end_; }
    bool at(char byte) const { return c_ != end_ && *c_ == byte; }

    // The cursor into the text and the end of the text (its first NUL or its
    // last byte + 1); never read at end_.
    const char* c_ = nullptr;
    const char* end_ = nullptr;
    // Keys and strings met in the current text, by a hash of their bytes
    // (the hash's top bits pick the slot).
    std::array<SharedValue, 64> keys_;
    std::array<SharedValue, 256> strings_;
    // The hash of the value last met in each of strings_'s slots.
    std::array<uint64_t, 256> stringsSeen_{};
    // The elements of the containers being read, innermost last: a container
    // is made once it is complete, with room for exactly its elements.
    std::vector<Value> items_;
    std::vector<Value::Entry> entries_;
};

}  // namespace hv
