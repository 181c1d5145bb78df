/*
 * Turns UTF-16 text into a signed 32-bit integer, or into no value when the text breaks a rule.
 * The entry point narrows the text to ASCII, skips leading spaces and looks for a hexadecimal
 * prefix, which alone decides which of two converters judges the rest. Both converters check every
 * digit, drop leading zeros and bound the digit count before they call from_chars, so its error
 * result needs no look.
 */
#include "tests/fuzz/integer_text_model.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

bool isDecimalDigit(char character) {
    return character >= '0' && character <= '9';
}

bool isHexDigit(char character) {
    return isDecimalDigit(character) || (character >= 'a' && character <= 'f') ||
           (character >= 'A' && character <= 'F');
}

// Zeros alone become an empty view; from_chars then stores nothing and the caller's initial 0
// stands, so "000" reads as 0.
std::string_view withoutLeadingZeros(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// A sign is not skipped here: "-0x10" matches no prefix, goes to the decimal converter and fails
// there on the x.
std::optional<std::string_view> hexadecimalDigits(std::string_view body) {
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (body.starts_with(prefix)) {
            return body.substr(prefix.size());
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> hexadecimalValue(std::string_view digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        return std::nullopt;
    }
    const std::string_view significant = withoutLeadingZeros(digits);
    if (significant.size() > 8) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), bits, 16);
    // Eight digits are a 32-bit two's complement pattern: FFFFFFFF is 4294967295, less 4294967296
    // gives -1.
    const std::int64_t value = bits >= 0x80000000u ? static_cast<std::int64_t>(bits) - 0x100000000 : bits;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> decimalValue(std::string_view body) {
    const bool negative = body.starts_with('-');
    const std::string_view digits = negative || body.starts_with('+') ? body.substr(1) : body;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDecimalDigit)) {
        return std::nullopt;
    }
    const std::string_view significant = withoutLeadingZeros(digits);
    // Ten digits cannot overflow 64 bits. The range is judged after the sign, so -2147483648
    // passes and 2147483648 does not.
    if (significant.size() > 10) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> integerFromTextModel(std::u16string_view text) {
    // Every character of integer text is ASCII; anything else rules the text out at once.
    std::string ascii;
    for (const char16_t unit : text) {
        if (unit > 0x7F) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(unit));
    }
    const std::size_t first = ascii.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view body = std::string_view(ascii).substr(first);
    if (const std::optional<std::string_view> digits = hexadecimalDigits(body)) {
        return hexadecimalValue(*digits);
    }
    return decimalValue(body);
}
