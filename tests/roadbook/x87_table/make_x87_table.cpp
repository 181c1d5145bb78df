// Makes x87_table.txt: the correction's results computed by the x87 unit itself, for processors
// whose long double is another format (64-bit ARM's is IEEE quad), where the live reference
// test cannot run. Each row is a true length, a last measured distance, the ratio's bits and a
// measured distance with its corrected distance. The cases are drawn with fixed seeds, so the
// same program on x86-64 writes the same table:
//
//   make_x87_table > tests/roadbook/x87_table/x87_table.txt     writes the table
//   make_x87_table --check tests/roadbook/x87_table/x87_table.txt  compares with the committed one
//
// The values come from long double alone; the cases are chosen with exact integer arithmetic
// on the rounded ratio, which only decides which cases are worth a row.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr bool kLongDoubleIsX87Extended = std::numeric_limits<long double>::digits == 64;
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// ctest's return code for a skipped test (SKIP_RETURN_CODE in the CMake file).
constexpr int kSkipped = 77;

// GCC's and Clang's 128-bit integers hold the exact products (up to 84 bits) and their shifts.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UnsignedWide;

double x87Ratio(std::int32_t trueLength, std::int32_t lastMeasured) {
    return static_cast<double>(static_cast<long double>(trueLength) / static_cast<long double>(lastMeasured));
}

std::int64_t x87Corrected(std::int32_t measured, double ratio) {
    return static_cast<std::int64_t>(static_cast<long double>(measured) * static_cast<long double>(ratio));
}

// The exact product measured x ratio as significand * 2^exponent (the significand up to 84 bits).
struct ExactProduct {
    Wide significand;
    int exponent;
};

ExactProduct exactProduct(std::int32_t measured, double ratio) {
    int exponent = 0;
    const double fraction = std::frexp(ratio, &exponent);
    const auto ratioSignificand = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    return {static_cast<Wide>(measured) * ratioSignificand, exponent - 53};
}

int bitLength(UnsignedWide value) {
    int bits = 0;
    for (; value != 0; value >>= 1) {
        ++bits;
    }
    return bits;
}

// The integer part of magnitude * 2^exponent, for a magnitude below 2^85.
UnsignedWide integerPart(UnsignedWide magnitude, int exponent) {
    if (exponent >= 0) {
        return magnitude << exponent;
    }
    return -exponent >= 128 ? 0 : magnitude >> -exponent;
}

// Whether the exact product lies halfway between two values of 64-bit significand, and whether
// the rounding direction then decides the corrected distance.
struct ProductTie {
    bool isTie = false;
    bool decidesTheDistance = false;
};

ProductTie productTie(std::int32_t measured, double ratio) {
    const ExactProduct product = exactProduct(measured, ratio);
    const UnsignedWide magnitude =
        product.significand < 0 ? -static_cast<UnsignedWide>(product.significand) : product.significand;
    const int dropped = bitLength(magnitude) - 64;
    if (dropped <= 0) {
        return {};
    }
    const UnsignedWide unit = static_cast<UnsignedWide>(1) << dropped;
    if ((magnitude & (unit - 1)) != unit / 2) {
        return {};
    }
    const UnsignedWide below = magnitude - unit / 2;
    const UnsignedWide above = magnitude + unit / 2;
    return {true, integerPart(below, product.exponent) != integerPart(above, product.exponent)};
}

// How the exact product stands to the whole number `whole` = trueLength * measured / lastMeasured:
// below it, on it, or above it; only for exponents where whole * 2^-exponent fits.
int compareWithWhole(std::int32_t measured, double ratio, std::int64_t whole) {
    const ExactProduct product = exactProduct(measured, ratio);
    const Wide scaled = static_cast<Wide>(whole) << -product.exponent;
    return product.significand < scaled ? -1 : (product.significand > scaled ? 1 : 0);
}

// Whether the quotient rounded to 64 bits lies halfway between two doubles; `upward` tells
// which way ties-to-even then rounds it.
bool quotientIsHalfwayBetweenDoubles(std::int32_t trueLength, std::int32_t lastMeasured, bool& upward) {
    const long double quotient =
        static_cast<long double>(trueLength) / static_cast<long double>(lastMeasured);
    if (quotient == 0) {
        return false;
    }
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(quotient), &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    upward = ((significand >> 11) & 1) != 0;
    return (significand & 0x7ff) == 0x400;
}

// Uniform draws from a fixed seed, the same with every standard library (std's distributions
// are not).
class Draws {
public:
    explicit Draws(std::uint64_t seed) : engine_(seed) {}

    std::int64_t between(std::int64_t low, std::int64_t high) {
        const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
        const std::uint64_t limit =
            std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
        std::uint64_t value = 0;
        do {
            value = engine_();
        } while (span != 0 && value >= limit);
        return low + static_cast<std::int64_t>(span == 0 ? value : value % span);
    }

    std::int32_t int32(std::int64_t low, std::int64_t high) {
        return static_cast<std::int32_t>(between(low, high));
    }

private:
    std::mt19937_64 engine_;
};

class Table {
public:
    void add(const char* kind, std::int32_t trueLength, std::int32_t lastMeasured, std::int32_t measured) {
        const double ratio = x87Ratio(trueLength, lastMeasured);
        char line[160];
        std::snprintf(line, sizeof line, "%s %d %d %016llx %d %lld\n", kind, trueLength, lastMeasured,
                      static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(ratio)), measured,
                      static_cast<long long>(x87Corrected(measured, ratio)));
        text_ << line;
    }

    void comment(const std::string& line) { text_ << "# " << line << '\n'; }

    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
};

// Draws zones until `wanted` of them satisfied `keep`, each adding its rows.
void drawUntil(int wanted, const std::function<bool()>& drawOne) {
    for (int kept = 0; kept < wanted;) {
        if (drawOne()) {
            ++kept;
        }
    }
}

void addWorkedExamples(Table& table) {
    struct Example {
        std::int32_t trueLength;
        std::vector<std::int32_t> measured;
    };
    const Example examples[] = {
        {1000, {0, 1, 3}},     {2500, {500, 1250, 2480}},
        {1000, {0, 333, 997}}, {2100, {412, 1375, 2000}},
        {1840, {2051}},        {1869, {2155}},
        {30315, {30526}},
    };
    for (const Example& example : examples) {
        for (const std::int32_t measured : example.measured) {
            table.add("worked-example", example.trueLength, example.measured.back(), measured);
        }
    }
}

// Quotients rounded to 64 bits that lie halfway between two doubles, half of them rounding up:
// there the two roundings of the ratio differ from one. Zones as driven and unrelated distances.
void addRatioTies(Table& table) {
    Draws draws(0x7ab1e001);
    for (const bool wantUpward : {true, false}) {
        drawUntil(300, [&] {
            const std::int32_t lastMeasured = draws.int32(1, 99999);
            const bool asDriven = draws.between(0, 1) == 0;
            const std::int32_t trueLength =
                asDriven ? std::max<std::int32_t>(0, lastMeasured + draws.int32(-5000, 5000))
                         : draws.int32(0, 999999);
            bool upward = false;
            if (!quotientIsHalfwayBetweenDoubles(trueLength, lastMeasured, upward) || upward != wantUpward) {
                return false;
            }
            table.add("ratio-tie", trueLength, lastMeasured, lastMeasured);
            table.add("ratio-tie", trueLength, lastMeasured, draws.int32(0, lastMeasured));
            return true;
        });
    }
}

// Exact products halfway between two values of 64-bit significand, where ties-to-even decides
// the product: measured distances of the form odd * 2^k that give such a product. Some with
// products near 2^62, where the direction of that rounding moves the corrected distance.
void addProductTies(Table& table) {
    Draws draws(0x7ab1e002);
    const auto drawTie = [&](bool mustDecide, std::int32_t trueLength, std::int32_t lastMeasured) {
        const double ratio = x87Ratio(trueLength, lastMeasured);
        for (int attempt = 0; attempt < 64; ++attempt) {
            const int shift = draws.int32(0, 20);
            const std::int64_t odd = 2 * draws.between(0, (std::int64_t{1} << (30 - shift)) - 1) + 1;
            const std::int64_t measured = (odd << shift) * (draws.between(0, 1) == 0 ? 1 : -1);
            if (measured < kMin || measured > kMax) {
                continue;
            }
            const ProductTie tie = productTie(static_cast<std::int32_t>(measured), ratio);
            if (tie.isTie && tie.decidesTheDistance == mustDecide) {
                table.add(mustDecide ? "product-tie-decides" : "product-tie", trueLength, lastMeasured,
                          static_cast<std::int32_t>(measured));
                return true;
            }
        }
        return false;
    };
    drawUntil(300, [&] { return drawTie(false, draws.int32(0, 999999), draws.int32(1, 999999)); });
    drawUntil(100, [&] { return drawTie(true, draws.int32(kMin, kMax), draws.int32(-7, 7) | 1); });
}

// Zones where true length x measured / last measured is a whole number n: the exact product of
// the rounded ratio falls short of n and truncates to n - 1, or is rounded up onto n in 64 bits
// (exact rational arithmetic would give n - 1), or is n exactly.
void addWholeQuotients(Table& table) {
    Draws draws(0x7ab1e003);
    const auto drawWhole = [&](const char* kind, int wantedSide, bool wantRoundedOnto) {
        const std::int32_t lastMeasured = draws.int32(1, 99999);
        const std::int32_t trueLength = std::max<std::int32_t>(0, lastMeasured + draws.int32(-50, 50));
        const std::int32_t step = lastMeasured / std::gcd(trueLength, lastMeasured);
        const std::int32_t measured =
            draws.between(0, 3) == 0 ? lastMeasured : step * draws.int32(1, lastMeasured / step);
        const std::int64_t whole = std::int64_t{trueLength} * measured / lastMeasured;
        const double ratio = x87Ratio(trueLength, lastMeasured);
        if (compareWithWhole(measured, ratio, whole) != wantedSide) {
            return false;
        }
        if (wantedSide < 0 && (x87Corrected(measured, ratio) == whole) != wantRoundedOnto) {
            return false;
        }
        table.add(kind, trueLength, lastMeasured, measured);
        return true;
    };
    drawUntil(300, [&] { return drawWhole("whole-rounded-onto", -1, true); });
    drawUntil(300, [&] { return drawWhole("whole-falls-short", -1, false); });
    drawUntil(100, [&] { return drawWhole("whole-exact", 0, false); });
}

// The kinds of zones of the live reference test, fewer of them.
void addDrawnZones(Table& table) {
    Draws draws(0x7ab1e004);
    for (int index = 0; index < 500; ++index) {
        const std::int32_t lastMeasured = draws.int32(1, 99999);
        const std::int32_t trueLength = std::max<std::int32_t>(0, lastMeasured + draws.int32(-5, 5));
        table.add("close-to-the-measure", trueLength, lastMeasured, draws.int32(0, lastMeasured));
    }
    for (int index = 0; index < 400; ++index) {
        const std::int32_t lastMeasured = draws.int32(1, 999999);
        const std::int32_t trueLength = draws.int32(0, 999999);
        table.add("unrelated-distances", trueLength, lastMeasured, draws.int32(0, 999999));
    }
    for (int index = 0; index < 400; ++index) {
        std::int32_t lastMeasured = 0;
        while (lastMeasured == 0) {
            lastMeasured = draws.int32(kMin, kMax);
        }
        const std::int32_t trueLength = draws.int32(kMin, kMax);
        table.add("any-integers", trueLength, lastMeasured, draws.int32(kMin, kMax));
    }
}

// Every combination of the values at the ends of the range and around zero.
void addExtremes(Table& table) {
    const std::int32_t values[] = {kMin, kMin + 1, -99999, -1, 0, 1, 99999, 100000, kMax - 1, kMax};
    for (const std::int32_t trueLength : values) {
        for (const std::int32_t lastMeasured : values) {
            if (lastMeasured == 0) {
                continue;
            }
            for (const std::int32_t measured : {kMin, -1, 0, 1, kMax}) {
                table.add("extremes", trueLength, lastMeasured, measured);
            }
        }
    }
}

std::string makeTable() {
    Table table;
    table.comment("The correction's results on the x87 unit (x86-64, long double with a 64-bit significand,");
    table.comment("round to nearest), written by tests/roadbook/x87_table/make_x87_table.cpp; do not edit.");
    table.comment("Each row: kind, true length, last measured distance, the ratio's bits (the double,");
    table.comment("hexadecimal), a measured distance and its corrected distance.");
    table.comment("Kinds: the worked examples; quotients halfway between two doubles after the rounding to");
    table.comment("64 bits, rounding up and down; exact products halfway between two 64-bit values, some");
    table.comment("where that decides the distance; whole quotients that fall short, are rounded onto the");
    table.comment("whole number, or are exact; zones as driven, unrelated distances, any 32-bit integers;");
    table.comment("the ends of the range.");
    addWorkedExamples(table);
    addRatioTies(table);
    addProductTies(table);
    addWholeQuotients(table);
    addDrawnZones(table);
    addExtremes(table);
    return table.text();
}

// The first line where the two texts differ, counted from 1; 0 when they are the same.
int firstDifferentLine(const std::string& left, const std::string& right) {
    std::istringstream leftLines(left);
    std::istringstream rightLines(right);
    std::string leftLine;
    std::string rightLine;
    for (int number = 1;; ++number) {
        const bool leftHas = static_cast<bool>(std::getline(leftLines, leftLine));
        const bool rightHas = static_cast<bool>(std::getline(rightLines, rightLine));
        if (!leftHas && !rightHas) {
            return 0;
        }
        if (leftHas != rightHas || leftLine != rightLine) {
            return number;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 1 && !check) {
        std::cerr << "usage: " << argv[0] << " [--check TABLE]\n";
        return 2;
    }
    if (!kLongDoubleIsX87Extended) {
        std::cerr << "long double is not the x87 extended format here: the table is made on x86-64\n";
        return check ? kSkipped : 1;
    }
    const std::string table = makeTable();
    if (!check) {
        std::cout << table;
        return std::cout.flush() ? 0 : 1;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::cerr << "cannot read " << argv[2] << '\n';
        return 1;
    }
    std::ostringstream committed;
    committed << file.rdbuf();
    const int line = firstDifferentLine(committed.str(), table);
    if (line != 0) {
        std::cerr << argv[2] << " differs from what this program writes from line " << line
                  << " on: write it again (" << argv[0] << " > " << argv[2] << ")\n";
        return 1;
    }
    return 0;
}
