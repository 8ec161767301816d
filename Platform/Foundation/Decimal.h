#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hv {

// An exact decimal number: sign, up to 38 significant digits and a base-10
// exponent, as the server's numbers are written. "0.1" is exactly one tenth,
// "-0.5e3" is exactly -500. Digits beyond the 38th are dropped, as the
// platform's decimal numbers do. Any thread; one value is not shared between
// threads without a lock.
class Decimal {
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kMinExponent = -128;
    static constexpr int kMaxExponent = 127;

    Decimal() = default;
    explicit Decimal(int64_t value);

    // Reads the JSON number grammar (optional '-', digits, optional fraction,
    // optional exponent). Nothing else may follow. Empty on malformed text or
    // an exponent out of range.
    static std::optional<Decimal> fromString(std::string_view text);
    // The double nearest to a number of the same grammar, for the numbers no
    // Decimal holds (exponents out of range; negative zeros). JSON has no
    // infinities, so that what is read can be written again, magnitudes
    // beyond the largest finite double read as that double and those below
    // the smallest subnormal as zero, each keeping the number's sign. Empty
    // on malformed text.
    static std::optional<double> nearestDouble(std::string_view text);

    bool isNegative() const { return negative_ && mantissa_ != 0; }
    bool isZero() const { return mantissa_ == 0; }
    int exponent() const { return exponent_; }
    unsigned __int128 mantissa() const { return mantissa_; }

    // The value as an integer when it is one and fits.
    std::optional<int64_t> exactInt64() const;
    bool isIntegral() const { return exponent_ >= 0 || mantissa_ == 0; }
    int64_t truncatedInt64() const;  // toward zero, saturating
    double toDouble() const;

    // Plain decimal notation without exponent: "-500", "0.00001", "2.5".
    std::string toString() const;

    int compare(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return compare(other) == 0; }

private:
    Decimal(bool negative, unsigned __int128 mantissa, int exponent);
    void normalise();

    bool negative_ = false;
    unsigned __int128 mantissa_ = 0;
    int exponent_ = 0;
};

}  // namespace hv
