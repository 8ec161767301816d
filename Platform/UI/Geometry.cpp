/*
 * Writes geometry values as readable text, such as Size{10, 20.5}, with one helper giving every
 * type the same form.
 */
#include "Geometry.h"

#include <charconv>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace hv {

namespace {

// The shortest text that reads back as the same number: 10 stays "10",
// and a sum that missed it shows as 10.000000000000002.
std::string shortest(double value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // std::to_chars writes no terminating zero, so the string is built from the range it filled.
    // The longest shortest form of a double takes 24 characters, which fits the 32.
    return error == std::errc() ? std::string(text, end) : "?";
}

std::ostream& numbers(std::ostream& out, const char* type, std::initializer_list<double> values) {
    out << type << '{';
    const char* separator = "";
    // The exchange yields an empty separator before the first number and ", " before each later
    // one.
    for (double value : values) out << std::exchange(separator, ", ") << shortest(value);
    return out << '}';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Point& point) { return numbers(out, "Point", {point.x, point.y}); }

std::ostream& operator<<(std::ostream& out, const Size& size) {
    return numbers(out, "Size", {size.width, size.height});
}

std::ostream& operator<<(std::ostream& out, const EdgeInsets& insets) {
    return numbers(out, "EdgeInsets", {insets.top, insets.left, insets.bottom, insets.right});
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    // Origin first, then size, not the far corner.
    return numbers(out, "Rect", {rect.minX(), rect.minY(), rect.width(), rect.height()});
}

}  // namespace hv
