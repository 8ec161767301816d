/*
 * Compares two album ids by value, whether they come as numbers or as texts.
 */
#include "Classes/library/NSStringAlbums.h"

#include "Platform/Foundation/StringComparison.h"

namespace hv {

namespace {

constexpr unsigned kNumericSearch = 64;

std::string textOf(const Value& value) { return value.isString() ? value.string() : value.description(); }

}  // namespace

int numericCompare(const Value& a, const Value& b) {
    // Integers are not compared as doubles, which can't tell neighbours above 2^53 apart.
    if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
        int64_t x = a.longLongValue(), y = b.longLongValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.isNumber() && b.isNumber()) {
        double x = a.doubleValue(), y = b.doubleValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Also takes mixed pairs: the number 2 and the text "10" compare as "2" and "10".
    return compareStrings(textOf(a), textOf(b), kNumericSearch);
}

}  // namespace hv
