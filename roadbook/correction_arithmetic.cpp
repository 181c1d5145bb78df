#include "roadbook/correction_arithmetic.h"

// The intmax_t conversions are declared only on request: a C++ compiler is not detected.
#define MPFR_USE_INTMAX_T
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
    ExtendedNumber product;
    mpfr_set_d(product.get(), ratio, MPFR_RNDN);
    mpfr_mul_si(product.get(), product.get(), measuredDistance, MPFR_RNDN);
    return static_cast<std::int64_t>(mpfr_get_sj(product.get(), MPFR_RNDZ));
}

} // namespace roadbook
