/*
 * Reads JSON text by recursive descent, with a cursor c_ that moves towards end_.
 * fragmentWithString sets up both, and scanValue picks a scan step by the first byte; arrays and
 * objects call it again for their contents. A step that fails adds an error and returns false, and
 * its callers may add their own on the way out. Finished elements wait on the stacks items_ and
 * entries_ until their container closes. Cursor, stacks and string caches belong to the instance,
 * so a parser handles one text at a time.
 */
#include "ZbJsonParser.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "JsonByteScan.h"
#include "Platform/Foundation/Utf8.h"

namespace hv {

namespace {

// The six ASCII white-space bytes; no byte >= 0x80 counts.
constexpr std::array<bool, 256> kWhiteSpace = [] {
    std::array<bool, 256> table{};
    for (unsigned char byte : {' ', '\t', '\n', '\v', '\f', '\r'}) table[byte] = true;
    return table;
}();

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The result -1 marks a byte that is no hex digit; scanHexQuad treats it like the end of the text.
int hexValue(char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

// The format must hold exactly one conversion, for an unsigned; a message longer than the buffer
// would be cut off.
std::string byteText(const char* format, unsigned char byte) {
    char text[64];
    std::snprintf(text, sizeof text, format, unsigned(byte));
    return text;
}

}  // namespace

Value ZbJsonParser::fragmentWithString(std::string_view text) {
    clearErrorTrace();
    // A null pointer is an error of its own and must not reach memchr. An empty text with a valid
    // pointer goes on and fails in scanValue with EndOfInput.
    if (text.data() == nullptr) {
        addErrorWithCode(NoInput, "Input was 'nil'");
        return Value();
    }
    // Containers that fail return without leaveContainer(), so the count left by an earlier call
    // can be above 0.
    depth_ = 0;
    c_ = text.data();
    // A zero byte ends the text: of 10 bytes with a zero at index 4 only the first 4 are read, and
    // what follows is not reported as garbage.
    const void* nul = std::memchr(c_, 0, text.size());
    end_ = nul ? static_cast<const char*>(nul) : c_ + text.size();
    Value value;
    bool read = scanValue(value);
    if (read) {
        skipWhiteSpace();
        if (!atEnd()) read = fail(Garbage, "Garbage after JSON");
    }
    // Runs after success and failure alike. A failed container leaves its elements on the stacks,
    // and the cursor would go on pointing into the caller's text. Emptying the caches limits the
    // sharing of strings to one text.
    c_ = end_ = nullptr;
    for (SharedValue& key : keys_) key.reset(Value());
    for (SharedValue& string : strings_) string.reset(Value());
    stringsSeen_.fill(0);
    items_.clear();
    entries_.clear();
    return read ? value : Value();
}

// A scalar such as 42 is read without error first and refused afterwards, so its trace holds
// NotContainer alone.
Value ZbJsonParser::objectWithString(std::string_view text) {
    Value value = fragmentWithString(text);
    if (value.isNil() || value.isDictionary() || value.isArray()) return value;
    addErrorWithCode(NotContainer, "Valid fragment, but not JSON");
    return Value();
}

void ZbJsonParser::skipWhiteSpace() {
    while (c_ != end_ && kWhiteSpace[static_cast<unsigned char>(*c_)]) ++c_;
}

bool ZbJsonParser::scanValue(Value& value) {
    skipWhiteSpace();
    if (atEnd()) return fail(EndOfInput, "Unexpected end of string");
    // The first byte is consumed here, so the string, array and object steps start behind their
    // opening byte and the literals compare only their remaining letters.
    switch (*c_++) {
    case '"': return scanRestOfString(value, false);
    case '[': return scanRestOfArray(value);
    case '{': return scanRestOfDictionary(value);
    case 't': return scanLiteral("rue", Value::boolean(true), "Expected 'true'", value);
    case 'f': return scanLiteral("alse", Value::boolean(false), "Expected 'false'", value);
    case 'n': return scanLiteral("ull", Value::null(), "Expected 'null'", value);
    case '+': return fail(BadNumber, "Leading + disallowed in number");
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        // A number needs its first byte again, for the sign and for the check on a leading 0.
        --c_;
        return scanNumber(value);
    default: return fail(BadText, "Unrecognised leading character");
    }
}

bool ZbJsonParser::scanLiteral(std::string_view rest, Value literal, const char* error, Value& value) {
    // The length is tested first so that memcmp stays inside the text. What follows the word is
    // left to the caller: "truex" passes here, and the x is then refused as garbage or as a
    // missing comma.
    if (size_t(end_ - c_) < rest.size() || std::memcmp(c_, rest.data(), rest.size()) != 0) return fail(BadText, error);
    c_ += rest.size();
    value = std::move(literal);
    return true;
}

// Two elements without a comma between them are refused rather than read as
// if the comma were there: such a text is not JSON and was not meant.
bool ZbJsonParser::scanRestOfArray(Value& array) {
    if (!enterContainer()) return false;
    // Nested arrays share items_, each owning the part from its own `first` up. In [1,[2,3]] the
    // inner array has first = 1, moves out 2 and 3, cuts the stack back to 1 and is then pushed as
    // the outer array's second element. An index is kept because growth during nested reads would
    // invalidate an iterator.
    size_t first = items_.size();
    while (!atEnd()) {
        skipWhiteSpace();
        if (at(']')) {
            ++c_;
            leaveContainer();
            array = Value::arrayWithCapacity(items_.size() - first);
            Value::Items& items = array.mutableItems();
            std::move(items_.begin() + std::ptrdiff_t(first), items_.end(), std::back_inserter(items));
            items_.resize(first);
            return true;
        }
        Value item;
        // Adds to the error of the inner step: [x] leaves "Unrecognised leading character" and
        // then this one.
        if (!scanValue(item)) return fail(BadText, "Expected value while parsing array");
        items_.push_back(std::move(item));
        skipWhiteSpace();
        if (at(',')) {
            ++c_;
            skipWhiteSpace();
            if (at(']')) return fail(TrailingComma, "Trailing comma disallowed in array");
        } else if (!atEnd() && !at(']')) {
            return fail(BadText, "Expected ',' or ']' after array element");
        }
    }
    return fail(EndOfInput, "End of input while parsing array");
}

bool ZbJsonParser::scanRestOfDictionary(Value& dictionary) {
    if (!enterContainer()) return false;
    // Works like `first` in scanRestOfArray, on the stack of key and value pairs.
    size_t first = entries_.size();
    for (;;) {
        if (atEnd()) return fail(EndOfInput, "End of input while parsing object");
        skipWhiteSpace();
        if (at('}')) {
            ++c_;
            leaveContainer();
            dictionary = Value::dictionaryWithCapacity(entries_.size() - first);
            // Members are set in the order of the text without a check for repeats, so
            // {"a":1,"a":2} sets "a" twice, with 2 last.
            for (auto entry = entries_.begin() + std::ptrdiff_t(first); entry != entries_.end(); ++entry)
                dictionary.setObject(std::move(entry->second), std::move(entry->first));
            entries_.resize(first);
            return true;
        }
        Value key;
        if (!at('"')) return fail(BadText, "Object key string expected");
        ++c_;
        if (!scanRestOfString(key, true)) return fail(BadText, "Object key string expected");
        skipWhiteSpace();
        if (!at(':')) return fail(BadText, "Expected ':' separating key and value");
        ++c_;
        Value value;
        if (!scanValue(value)) return failForKey(key);
        entries_.emplace_back(std::move(key), std::move(value));
        skipWhiteSpace();
        if (at(',')) {
            ++c_;
            skipWhiteSpace();
            if (at('}')) return fail(TrailingComma, "Trailing comma disallowed in object");
        } else if (!atEnd() && !at('}')) {
            return fail(BadText, "Expected ',' or '}' after object member");
        }
    }
}

// Must run before the key is moved onto entries_, as its text goes into the message. Nested
// objects each add one such error, so the trace names the keys from the inside out.
bool ZbJsonParser::failForKey(const Value& key) { return fail(BadText, "Object value expected for key: " + key.string()); }

// The rows of a reply repeat the same keys and many values (a menu's node
// names, commands, icons and help texts): each is made once per text and
// then shared (strings are immutable). Every distinct key is kept; a value is
// kept once it has been met twice, so that the unique values of a reply (an
// album's title, an identifier) pass without taking and dropping a slot's
// reference each.
Value ZbJsonParser::interned(std::string_view text, bool isKey) {
    // From 8 bytes on, only the length and the first and last eight bytes enter the hash, which
    // keeps long texts cheap. Different texts can therefore collide, and the full comparison below
    // tells them apart.
    uint64_t hash = text.size();
    if (text.size() >= 8) {
        hash ^= json_scan::load(text.data()) ^ (json_scan::load(text.data() + text.size() - 8) * 31);
    } else {
        // Shorter texts are hashed byte by byte, because an eight-byte load would read past their
        // end.
        for (char byte : text) hash = hash * 257 + static_cast<unsigned char>(byte);
    }
    uint64_t mixed = hash * 0x9E3779B97F4A7C15ull;
    // The top bits choose the slot: 6 bits give 0 to 63 for keys, 8 bits give 0 to 255 for values.
    // The shifts and the array sizes have to change together.
    SharedValue& cached = isKey ? keys_[mixed >> 58] : strings_[mixed >> 56];
    if (cached.value().isString() && cached.value().str() == text) return cached.share();
    if (!isKey) {
        uint64_t& seen = stringsSeen_[mixed >> 56];
        // A slot remembers only the last hash it saw, so two new values that alternate in one slot
        // keep overwriting each other and neither is cached.
        if (seen != mixed) {
            seen = mixed;
            return Value(text);
        }
    }
    cached.reset(Value(text));
    return cached.share();
}

// A string without escapes is made straight from the text's bytes; escapes
// switch to collecting the pieces in a buffer.
bool ZbJsonParser::scanRestOfString(Value& string, bool isKey) {
    // `run` is the first byte not yet copied. For ab\nc the buffer gets "ab", then the newline
    // from scanEscape, and `run` restarts at the c, which is appended at the closing quotation
    // mark.
    const char* run = c_;
    std::string buffer;
    bool buffered = false;
    for (;;) {
        c_ = json_scan::findStringStop(c_, end_);
        if (atEnd()) return fail(EndOfInput, "Unexpected EOF while parsing string");
        unsigned char byte = static_cast<unsigned char>(*c_);
        if (byte == '"') {
            if (buffered) {
                // Strings with an escape bypass interned(), keys included.
                buffer.append(run, c_);
                string = Value(std::move(buffer));
            } else {
                std::string_view text(run, size_t(c_ - run));
                string = interned(text, isKey);
            }
            ++c_;
            return true;
        }
        if (byte >= 0x80) {
            // The sequence is checked and stepped over as a whole; its bytes stay in the current
            // run and are copied unchanged.
            Utf8Step step = utf8StepAt(c_, end_);
            if (!step.wellFormed) return fail(BadText, "Invalid UTF-8 in string");
            c_ += step.length;
        } else if (byte == '\\') {
            buffer.append(run, c_);
            buffered = true;
            ++c_;
            if (!scanEscape(buffer)) return false;
            run = c_;
        } else {
            // findStringStop halts at four kinds of byte and three are handled above, so this one
            // is below 0x20.
            return fail(ControlCharacter, byteText("Unescaped control character '0x%x'", byte));
        }
    }
}

bool ZbJsonParser::scanEscape(std::string& out) {
    if (atEnd()) return fail(EndOfInput, "Unexpected EOF while parsing string");
    char escaped = *c_++;
    switch (escaped) {
    case '"':
    case '\\':
    case '/': out += escaped; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u':
        // A short quad leaves three errors: the missing digit, the missing quad and this one.
        if (!scanUnicodeChar(out)) return fail(BadUnicode, "Broken unicode character");
        return true;
    default: return fail(BadEscape, byteText("Illegal escape sequence '0x%x'", static_cast<unsigned char>(escaped)));
    }
}

bool ZbJsonParser::scanUnicodeChar(std::string& out) {
    uint32_t high;
    if (!scanHexQuad(high)) return fail(BadUnicode, "Missing hex quad");
    // Outside the surrogate range one quad is a whole code point; inside it, a high half must be
    // followed at once by an escaped low half.
    if (high < 0xD800 || high > 0xDFFF) {
        appendUtf8(out, high);
        return true;
    }
    if (high >= 0xDC00) return fail(BadUnicode, "Invalid high character in surrogate pair");
    if (end_ - c_ < 2 || c_[0] != '\\' || c_[1] != 'u') return fail(BadUnicode, "Missing low character in surrogate pair");
    c_ += 2;
    uint32_t low;
    if (!scanHexQuad(low)) return fail(BadUnicode, "Missing low character in surrogate pair");
    if (low < 0xDC00 || low > 0xDFFF) return fail(BadUnicode, "Invalid low surrogate char");
    // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
    return true;
}

bool ZbJsonParser::scanHexQuad(uint32_t& quad) {
    quad = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = atEnd() ? -1 : hexValue(*c_);
        if (digit < 0) return fail(BadUnicode, "Missing hex digit in quad");
        ++c_;
        quad = quad * 16 + uint32_t(digit);
    }
    return true;
}

// Plain integers that fit 64 bits are converted from their digits here; a
// fraction, an exponent or a longer integer goes to the exact decimal, and
// what no decimal holds (an exponent beyond its range, a negative zero) to the
// nearest double.
bool ZbJsonParser::scanNumber(Value& number) {
    const char* start = c_;
    bool negative = *c_ == '-';
    if (negative) ++c_;
    // 0, -0 and 0.5 pass this test, while 01 and -01 fail.
    if (at('0') && end_ - c_ > 1 && isDigit(c_[1])) return fail(BadNumber, "Leading 0 disallowed in number");
    if (atEnd() || !isDigit(*c_)) return fail(BadNumber, "No digits after initial minus");
    const char* digits = c_;
    uint64_t magnitude = 0;
    // A long run of digits wraps around here without harm, since the magnitude is used only for up
    // to 19 digits.
    for (; c_ != end_ && isDigit(*c_); ++c_) magnitude = magnitude * 10 + uint64_t(*c_ - '0');
    bool integral = true;
    if (at('.')) {
        ++c_;
        integral = false;
        if (atEnd() || !isDigit(*c_)) return fail(BadNumber, "No digits after decimal point");
        while (c_ != end_ && isDigit(*c_)) ++c_;
    }
    if (at('e') || at('E')) {
        ++c_;
        integral = false;
        if (at('+') || at('-')) ++c_;
        if (atEnd() || !isDigit(*c_)) return fail(BadNumber, "No digits after exponent");
        while (c_ != end_ && isDigit(*c_)) ++c_;
    }
    // 19 digits cannot overflow the unsigned accumulator.
    if (integral && c_ - digits <= 19) {
        if (!negative && magnitude <= uint64_t(INT64_MAX)) {
            number = Value(int64_t(magnitude));
            return true;
        }
        // The negative range reaches one further: -9223372036854775808 has the magnitude INT64_MAX
        // + 1. Subtracting from an unsigned zero avoids the overflow that negating a signed value
        // would cause.
        if (negative && magnitude <= uint64_t(INT64_MAX) + 1) {
            number = Value(static_cast<int64_t>(uint64_t(0) - magnitude));
            return true;
        }
    }
    std::string_view text(start, size_t(c_ - start));
    auto decimal = Decimal::fromString(text);
    // A plain -0 has already become the integer 0 above, so the zero test is for texts such as
    // -0.0.
    if (decimal && !(negative && decimal->isZero())) {
        number = Value(*decimal);
        return true;
    }
    auto real = Decimal::nearestDouble(text);
    if (!real) return fail(BadNumber, "Failed creating decimal instance");
    number = Value(*real);
    return true;
}

}  // namespace hv
