// libFuzzer target: the integer text conversion must agree with its model on every text.
// Each input is read twice: byte by byte as Latin-1, and in byte pairs as UTF-16 (little
// endian), which reaches every character a text box can hold.
#include "roadbook/integer_text.h"
#include "tests/fuzz/integer_text_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void printText(std::u16string_view text) {
    for (const char16_t unit : text) {
        std::fprintf(stderr, " %04X", static_cast<unsigned>(unit));
    }
    std::fprintf(stderr, "\n");
}

void printResult(const char* who, std::optional<std::int32_t> result) {
    if (result) {
        std::fprintf(stderr, "%s: %ld\n", who, static_cast<long>(*result));
    } else {
        std::fprintf(stderr, "%s: conversion error\n", who);
    }
}

void checkAgainstModel(std::u16string_view text) {
    const std::optional<std::int32_t> converted =
        roadbook::integerFromText(QStringView(text.data(), static_cast<qsizetype>(text.size())));
    const std::optional<std::int32_t> expected = integerFromTextModel(text);
    if (converted != expected) {
        std::fprintf(stderr, "integer text mismatch on the UTF-16 units");
        printText(text);
        printResult("conversion", converted);
        printResult("model", expected);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string latin1(data, data + size);
    checkAgainstModel(latin1);

    std::u16string utf16;
    for (std::size_t index = 0; index + 1 < size; index += 2) {
        utf16.push_back(static_cast<char16_t>(data[index] | (data[index + 1] << 8)));
    }
    checkAgainstModel(utf16);
    return 0;
}
