// The correction's arithmetic against results the x87 unit computed on x86-64 (x87_table.txt,
// written by make_x87_table.cpp). The live reference test needs long double to be the x87
// format; this one holds on every processor, 64-bit ARM among them, whose long double is not.
#include "roadbook/correction_arithmetic.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace roadbook {
namespace {

struct Row {
    int line;
    std::string kind;
    std::int32_t trueLength;
    std::int32_t lastMeasured;
    std::uint64_t ratioBits;
    std::int32_t measured;
    std::int64_t corrected;
};

// The table's rows; a line that is neither a comment nor a whole row fails the test.
std::vector<Row> readTable(const char* path) {
    std::vector<Row> rows;
    std::ifstream file(path);
    if (!file) {
        ADD_FAILURE() << "cannot read the table " << path;
        return rows;
    }
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text.front() == '#') {
            continue;
        }
        std::istringstream fields(text);
        Row row{line, {}, 0, 0, 0, 0, 0};
        fields >> row.kind >> row.trueLength >> row.lastMeasured >> std::hex >> row.ratioBits >> std::dec >>
            row.measured >> row.corrected;
        std::string rest;
        if (fields.fail() || (fields >> rest)) {
            ADD_FAILURE() << path << ":" << line << ": not a row of the table: " << text;
            return {};
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(X87Table, EveryRowGivesTheX87UnitsBits) {
    const std::vector<Row> rows = readTable(FAIREZR_X87_TABLE);
    ASSERT_FALSE(rows.empty()) << "the table " << FAIREZR_X87_TABLE << " has no row";
    int mismatches = 0;
    for (const Row& row : rows) {
        const std::optional<double> ratio = correctionRatio(row.trueLength, row.lastMeasured);
        const std::string where = "line " + std::to_string(row.line) + " (" + row.kind + ", " +
                                  std::to_string(row.measured) + " x " + std::to_string(row.trueLength) +
                                  " / " + std::to_string(row.lastMeasured) + ")";
        if (!ratio) {
            ADD_FAILURE() << where << ": no ratio";
            ++mismatches;
        } else if (std::bit_cast<std::uint64_t>(*ratio) != row.ratioBits) {
            ADD_FAILURE() << where << ": ratio " << std::hex << std::bit_cast<std::uint64_t>(*ratio)
                          << ", the x87 unit " << row.ratioBits;
            ++mismatches;
        } else if (const std::int64_t corrected = correctedDistance(row.measured, *ratio);
                   corrected != row.corrected) {
            ADD_FAILURE() << where << ": corrected distance " << corrected << ", the x87 unit "
                          << row.corrected;
            ++mismatches;
        }
        ASSERT_LT(mismatches, 10) << "stopped after ten mismatches";
    }
}

} // namespace
} // namespace roadbook
