/*
 * Prints the report to stdout piece by piece and flushes after each piece, so nothing printed is
 * still in the buffer if the process dies. Figures are turned into strings by format first, which
 * measures the text before it writes it.
 */
#include "bench/bench_report.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace bench {

void printHeading(const std::string& title) {
    std::printf("\n== %s\n", title.c_str());
    std::fflush(stdout);
}

void printRow(const std::string& label, const std::string& figure) {
    std::printf("   %-40s %s\n", label.c_str(), figure.c_str());
    std::fflush(stdout);
}

void printVerdict(bool met, const std::string& target) {
    std::printf("   %s (%s)\n", met ? "target met" : "target MISSED", target.c_str());
    std::fflush(stdout);
}

void printFailure(const std::string& reason) {
    std::printf("   benchmark FAILED: %s\n", reason.c_str());
    std::fflush(stdout);
}

std::string format(const char* pattern, ...) {
    std::va_list arguments;
    va_start(arguments, pattern);
    std::va_list again;
    // The measuring pass uses up `arguments`, so the writing pass needs a copy taken before it.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, pattern, arguments);
    va_end(arguments);
    std::string text;
    // An empty text (0) and a formatting error (negative) both give an empty string.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace bench
