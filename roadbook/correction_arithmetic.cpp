#include "roadbook/correction_arithmetic.h"

#include <bit>
#include <cmath>
#include <mpfr.h>

namespace roadbook {

namespace {

// The precision and rounding of the x87 unit's extended format in the setting the
// correction was defined under: a 64-bit significand, round to nearest with ties to even.
constexpr mpfr_prec_t kExtendedPrecision = 64;

// An MPFR number of the extended precision, cleared however its scope is left.
class ExtendedNumber {
public:
    ExtendedNumber() { mpfr_init2(value_, kExtendedPrecision); }
    ~ExtendedNumber() { mpfr_clear(value_); }
    ExtendedNumber(const ExtendedNumber&) = delete;
    ExtendedNumber& operator=(const ExtendedNumber&) = delete;

    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// An exact product of a significand and a distance. GCC and Clang give it on every target the
// program is built for; __extension__ says so to the pedantic check.
__extension__ using WideUnsigned = unsigned __int128;

int countLeadingZeros(WideUnsigned value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

} // namespace

std::optional<double> correctionRatio(std::int32_t trueLength, std::int32_t lastMeasuredDistance) {
    if (lastMeasuredDistance == 0) {
        return std::nullopt;
    }
    // Both operands are exact in 64 bits; the quotient is rounded once to 64 bits, then that
    // value once more to a double: two roundings, as the extended unit stores its quotient.
    ExtendedNumber quotient;
    mpfr_set_si(quotient.get(), trueLength, MPFR_RNDN);
    mpfr_div_si(quotient.get(), quotient.get(), lastMeasuredDistance, MPFR_RNDN);
    return mpfr_get_d(quotient.get(), MPFR_RNDN);
}

std::int64_t correctedDistance(std::int32_t measuredDistance, double ratio) {
    // The exact product of a double's 53-bit significand and a 32-bit distance fits 128 bits:
    // its rounding to 64 bits and its truncation are done on that integer, exactly as MPFR
    // would, for a fraction of the cost of an MPFR product for each of a zone's lines.
    if (measuredDistance == 0 || ratio == 0.0) {
        return 0;
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(ratio), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    const auto magnitude = static_cast<std::uint64_t>(measuredDistance < 0 ? -std::int64_t{measuredDistance}
                                                                           : std::int64_t{measuredDistance});
    WideUnsigned product = static_cast<WideUnsigned>(significand) * magnitude;

    // Rounded to a 64-bit significand, to nearest with ties to even.
    const int width = 128 - countLeadingZeros(product);
    if (width > 64) {
        const int dropped = width - 64;
        const WideUnsigned half = static_cast<WideUnsigned>(1) << (dropped - 1);
        const WideUnsigned rest = product & ((half << 1) - 1);
        product >>= dropped;
        if (rest > half || (rest == half && (product & 1) != 0)) {
            ++product;
        }
        exponent += dropped;
    }

    // Truncated toward zero: |result| <= 2^62, by the bounds of both operands.
    std::uint64_t whole = 0;
    if (exponent >= 0) {
        whole = static_cast<std::uint64_t>(product << exponent);
    } else if (exponent > -128) {
        whole = static_cast<std::uint64_t>(product >> -exponent);
    }
    const bool negative = (measuredDistance < 0) != (ratio < 0.0);
    return negative ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
}

} // namespace roadbook
