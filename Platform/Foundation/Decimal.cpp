/*
 * Holds a decimal number as a sign, a 128-bit mantissa and a power of ten, and converts it to and
 * from text and to int64_t and double. Number text passes through scanNumber, which checks its
 * form and gathers the parts for both fromString and nearestDouble. The value constructors
 * normalise, so the mantissa carries no trailing zeros and zero is positive with exponent 0;
 * fromString relies on this when it adds up exponents.
 */
#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace hv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string uint128ToString(unsigned __int128 value) {
    if (value == 0) return "0";
    // The largest 128-bit value has 39 digits, so 48 places are enough. Digits come out lowest
    // first and fill the buffer from its end.
    char buffer[48];
    int pos = sizeof buffer;
    while (value != 0) {
        buffer[--pos] = char('0' + int(value % 10));
        value /= 10;
    }
    return std::string(buffer + pos, sizeof buffer - pos);
}

// A number of the JSON grammar as its sign, its first kMaxDigits significant
// digits and the exponent of the last of them, not yet limited to a decimal's
// range.
struct NumberParts {
    bool negative = false;
    unsigned __int128 mantissa = 0;
    long exponent = 0;
};

std::optional<NumberParts> scanNumber(std::string_view text) {
    size_t i = 0;
    NumberParts parts;
    if (i < text.size() && text[i] == '-') {
        parts.negative = true;
        ++i;
    }
    int digits = 0;            // significant digits kept in the mantissa
    long exponentShift = 0;    // from dropped integer digits and kept fraction digits
    bool sawDigit = false;
    auto takeDigit = [&](char c, bool fraction) {
        sawDigit = true;
        // Zeros ahead of the first significant digit use up none of the kept digits, but in the
        // fraction they still move the exponent: "0.05" gives mantissa 5 and shift -2.
        if (parts.mantissa == 0 && c == '0') {
            if (fraction) --exponentShift;
            return;
        }
        if (digits < Decimal::kMaxDigits) {
            parts.mantissa = parts.mantissa * 10 + unsigned(c - '0');
            ++digits;
            if (fraction) --exponentShift;
        } else if (!fraction) {
            // Past the limit digits are dropped without rounding. A dropped integer digit still
            // makes the number ten times larger, so it raises the exponent; a dropped fraction
            // digit changes nothing.
            ++exponentShift;
        }
    };
    while (i < text.size() && isDigit(text[i])) takeDigit(text[i++], false);
    if (!sawDigit) return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        size_t start = i;
        while (i < text.size() && isDigit(text[i])) takeDigit(text[i++], true);
        if (i == start) return std::nullopt;
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        size_t start = i;
        // The digits shift the exponent by less than the text's length, so
        // past that and the range the number is out of range whatever the
        // exponent's further digits.
        const long saturation = long(text.size()) + Decimal::kMaxExponent;
        while (i < text.size() && isDigit(text[i])) {
            if (exponent <= saturation) exponent = exponent * 10 + (text[i] - '0');
            // The digits past saturation are still consumed, or the check for leftover text below
            // would refuse the number.
            ++i;
        }
        if (i == start) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;
    // "12.5e3" has mantissa 125, shift -1 and exponent 3, so it ends as 125 with exponent 2, which
    // is 12500.
    parts.exponent = exponent + exponentShift;
    return parts;
}

}  // namespace

// The smallest int64_t has no positive counterpart in 64 bits, so 1 is added before negating and
// given back in 128 bits.
Decimal::Decimal(int64_t value)
    : negative_(value < 0),
      mantissa_(value < 0 ? (unsigned __int128)(-(value + 1)) + 1 : (unsigned __int128)value) {
    normalise();
}

Decimal::Decimal(bool negative, unsigned __int128 mantissa, int exponent)
    : negative_(negative), mantissa_(mantissa), exponent_(exponent) {
    normalise();
}

void Decimal::normalise() {
    // Zero must leave before the loop, which would never end on it: 0 % 10 is always 0. Other
    // values shed their zeros, as 1500 becomes 15 with exponent 2.
    if (mantissa_ == 0) {
        negative_ = false;
        exponent_ = 0;
        return;
    }
    while (mantissa_ % 10 == 0) {
        mantissa_ /= 10;
        ++exponent_;
    }
}

std::optional<Decimal> Decimal::fromString(std::string_view text) {
    auto parts = scanNumber(text);
    if (!parts) return std::nullopt;
    // Starting from exponent 0 lets normalise count the trailing zeros: "1500e-2" gives 15 with
    // exponent 2, and 2 - 2 = 0 in total. The range is checked on that sum, while it is still a
    // long. Zero returns earlier, whatever exponent was written.
    Decimal result(parts->negative, parts->mantissa, 0);
    if (result.mantissa_ == 0) return result;
    long total = parts->exponent + result.exponent_;
    if (total < kMinExponent || total > kMaxExponent) return std::nullopt;
    result.exponent_ = int(total);
    return result;
}

std::optional<double> Decimal::nearestDouble(std::string_view text) {
    // from_chars would accept a mere prefix, or "inf" and "nan", so the whole text is checked
    // first. Numbers too large become the largest double and those too small become zero, with the
    // sign kept, instead of failing.
    auto parts = scanNumber(text);
    if (!parts) return std::nullopt;
    double value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
        // Out of range is hundreds of powers of ten away from 1, and the
        // exponent of the last kept digit says which way.
        value = parts->exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
        if (parts->negative) value = -value;
    }
    return value;
}

std::optional<int64_t> Decimal::exactInt64() const {
    if (!isIntegral()) return std::nullopt;
    unsigned __int128 value = mantissa_;
    for (int e = 0; e < exponent_; ++e) {
        value *= 10;
        // One more than the largest int64_t is let through, since it is the magnitude of the
        // smallest; the sign decides below.
        if (value > (unsigned __int128)std::numeric_limits<int64_t>::max() + 1) return std::nullopt;
    }
    if (negative_) {
        if (value > (unsigned __int128)std::numeric_limits<int64_t>::max() + 1) return std::nullopt;
        return int64_t(-(value - 1)) - 1;
    }
    if (value > (unsigned __int128)std::numeric_limits<int64_t>::max()) return std::nullopt;
    return int64_t(value);
}

int64_t Decimal::truncatedInt64() const {
    if (auto exact = exactInt64()) return *exact;
    // A positive exponent means a whole number, so one that was not exact is too large and is held
    // at the nearer limit. Otherwise the fraction is cut toward zero: 2.7 gives 2 and -2.7 gives
    // -2.
    if (exponent_ > 0) return negative_ ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    unsigned __int128 value = mantissa_;
    for (int e = exponent_; e < 0 && value != 0; ++e) value /= 10;
    const auto limit = (unsigned __int128)std::numeric_limits<int64_t>::max();
    if (value > limit) return negative_ ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return negative_ ? -int64_t(value) : int64_t(value);
}

double Decimal::toDouble() const {
    // strtod rounds the exact text correctly.
    std::string text = uint128ToString(mantissa_) + "e" + std::to_string(exponent_);
    double value = std::strtod(text.c_str(), nullptr);
    return negative_ ? -value : value;
}

std::string Decimal::toString() const {
    std::string digits = uint128ToString(mantissa_);
    std::string out = isNegative() ? "-" : "";
    if (exponent_ >= 0) {
        out += digits;
        if (mantissa_ != 0) out.append(size_t(exponent_), '0');
        return out;
    }
    // Writes plain digits without an exponent: 125 with exponent -2 has more digits than decimals
    // and gives "1.25", while 5 with exponent -3 needs two zeros in front and gives "0.005".
    size_t fractionDigits = size_t(-exponent_);
    if (digits.size() > fractionDigits) {
        out += digits.substr(0, digits.size() - fractionDigits);
        out += '.';
        out += digits.substr(digits.size() - fractionDigits);
    } else {
        out += "0.";
        out.append(fractionDigits - digits.size(), '0');
        out += digits;
    }
    return out;
}

int Decimal::compare(const Decimal& other) const {
    bool leftNegative = isNegative(), rightNegative = other.isNegative();
    if (leftNegative != rightNegative) return leftNegative ? -1 : 1;
    // Zero has no leading digit to align by, so it is settled here.
    if (mantissa_ == 0 || other.mantissa_ == 0) {
        if (mantissa_ == other.mantissa_) return 0;
        int sign = mantissa_ == 0 ? -1 : 1;
        return leftNegative ? -sign : sign;
    }
    // Compare magnitudes: align by the position of the leading digit first.
    std::string a = uint128ToString(mantissa_), b = uint128ToString(other.mantissa_);
    // Comparing digit text avoids scaling a mantissa beyond 128 bits. For 1.5 against 12 the
    // leading positions are 2 - 1 = 1 and 2 + 0 = 2, so 1.5 is smaller. For 1.5 against 1.25 both
    // are 1, and "150" is compared with "125".
    long leadA = long(a.size()) + exponent_, leadB = long(b.size()) + other.exponent_;
    int magnitude = 0;
    if (leadA != leadB) {
        magnitude = leadA < leadB ? -1 : 1;
    } else {
        size_t width = std::max(a.size(), b.size());
        a.append(width - a.size(), '0');
        b.append(width - b.size(), '0');
        magnitude = a < b ? -1 : (a > b ? 1 : 0);
    }
    // Between two negative numbers the larger magnitude is the smaller number.
    return leftNegative ? -magnitude : magnitude;
}

}  // namespace hv
