// The correction's arithmetic against the x87 unit that defines it: where long double is
// the x87 extended format (64-bit significand, round to nearest by default), dividing,
// storing the ratio as a double and multiplying in long double gives the reference bits.
#include "roadbook/correction_arithmetic.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <optional>
#include <random>

namespace roadbook {
namespace {

constexpr bool kLongDoubleIsX87Extended = std::numeric_limits<long double>::digits == 64;

// Four kinds of zones, a million in all.
constexpr int kZonesPerKind = 250'000;

// One zone: a true length, its last measured distance and a few other measured distances.
struct Zone {
    std::int32_t trueLength;
    std::int32_t lastMeasured;
    std::int32_t measured[4];
};

double referenceRatio(std::int32_t trueLength, std::int32_t lastMeasured) {
    const long double quotient =
        static_cast<long double>(trueLength) / static_cast<long double>(lastMeasured);
    return static_cast<double>(quotient);
}

std::int64_t referenceCorrectedDistance(std::int32_t measured, double ratio) {
    const long double product = static_cast<long double>(measured) * static_cast<long double>(ratio);
    return static_cast<std::int64_t>(product);
}

class ZoneSource {
public:
    explicit ZoneSource(std::uint64_t seed) : random_(seed) {}

    std::int32_t between(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random_);
    }

    std::int32_t anyInt32() {
        return between(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    }

    // Zones as driven: up to 99999 m, the true length within a few metres of the measure.
    Zone closeToTheMeasure() {
        Zone zone{};
        zone.lastMeasured = between(1, 99999);
        zone.trueLength = std::max(0, zone.lastMeasured + between(-5, 5));
        fillMeasured(zone, 0, zone.lastMeasured);
        zone.measured[0] = zone.lastMeasured;
        return zone;
    }

    // Zones whose exact products are whole numbers: the rounded ratio puts the products just
    // above or just below them, where truncation decides.
    Zone wholeExactProducts() {
        Zone zone{};
        zone.lastMeasured = between(1, 99999);
        zone.trueLength = between(0, 199999);
        const std::int32_t step = zone.lastMeasured / std::gcd(zone.trueLength, zone.lastMeasured);
        for (std::int32_t& measured : zone.measured) {
            measured = step * between(0, zone.lastMeasured / step);
        }
        return zone;
    }

    // Any realistic distances: lengths and measures unrelated to each other.
    Zone unrelatedDistances() {
        Zone zone{};
        zone.lastMeasured = between(1, 999999);
        zone.trueLength = between(0, 999999);
        fillMeasured(zone, 0, 999999);
        return zone;
    }

    // The whole signed 32-bit range, negative values included.
    Zone anyIntegers() {
        Zone zone{};
        do {
            zone.lastMeasured = anyInt32();
        } while (zone.lastMeasured == 0);
        zone.trueLength = anyInt32();
        for (std::int32_t& measured : zone.measured) {
            measured = anyInt32();
        }
        return zone;
    }

private:
    void fillMeasured(Zone& zone, std::int32_t low, std::int32_t high) {
        for (std::int32_t& measured : zone.measured) {
            measured = between(low, high);
        }
    }

    std::mt19937_64 random_;
};

using ZoneMaker = Zone (ZoneSource::*)();

struct ZoneKind {
    const char* name;
    ZoneMaker make;
    std::uint64_t seed;
};

const ZoneKind kZoneKinds[] = {
    {"CloseToTheMeasure", &ZoneSource::closeToTheMeasure, 0x5eed0001},
    {"WholeExactProducts", &ZoneSource::wholeExactProducts, 0x5eed0002},
    {"UnrelatedDistances", &ZoneSource::unrelatedDistances, 0x5eed0003},
    {"AnyIntegers", &ZoneSource::anyIntegers, 0x5eed0004},
};

TEST(X87Reference, EveryZoneGivesTheSameBits) {
    if constexpr (!kLongDoubleIsX87Extended) {
        GTEST_SKIP() << "long double is not the x87 extended format here; roadbook_correction_x87_table "
                        "checks the arithmetic against the x87 unit's results instead";
    }
    for (const ZoneKind& kind : kZoneKinds) {
        ZoneSource source(kind.seed);
        int mismatches = 0;
        for (int index = 0; index < kZonesPerKind; ++index) {
            const Zone zone = (source.*kind.make)();
            const double expectedRatio = referenceRatio(zone.trueLength, zone.lastMeasured);
            const std::optional<double> ratio = correctionRatio(zone.trueLength, zone.lastMeasured);
            if (ratio != std::optional<double>(expectedRatio)) {
                ADD_FAILURE() << kind.name << " zone " << index << ": ratio of " << zone.trueLength << " / "
                              << zone.lastMeasured;
                ++mismatches;
            } else {
                for (const std::int32_t measured : zone.measured) {
                    const std::int64_t expected = referenceCorrectedDistance(measured, expectedRatio);
                    const std::int64_t actual = correctedDistance(measured, *ratio);
                    if (actual != expected) {
                        ADD_FAILURE() << kind.name << " zone " << index << ": " << measured << " x ("
                                      << zone.trueLength << " / " << zone.lastMeasured << ") gives " << actual
                                      << ", the x87 unit " << expected;
                        ++mismatches;
                    }
                }
            }
            ASSERT_LT(mismatches, 10) << "stopped after ten mismatches";
        }
    }
}

} // namespace
} // namespace roadbook
