#pragma once

#include <string>

namespace bench {

// One benchmark's block of the report: a heading, rows of label and figure, and a verdict.
// Written to standard output as it goes, so that a benchmark that dies leaves what it had.

void printHeading(const std::string& title);
void printRow(const std::string& label, const std::string& figure);
// "target met" or "target MISSED", with what the target is.
void printVerdict(bool met, const std::string& target);
// A benchmark that could not measure: why, instead of a verdict.
void printFailure(const std::string& reason);

// printf-style text, for the figures.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

} // namespace bench
