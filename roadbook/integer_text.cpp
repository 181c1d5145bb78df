/*
 * Turns text into a signed 32-bit integer, or into nothing when it breaks the rules.
 * integerFromText() skips leading spaces, chooses the base from the next one or two characters,
 * cuts off the prefix or sign and hands the rest to one of two digit readers. Both refuse an empty
 * rest, so a lone sign or prefix is no number.
 */
#include "roadbook/integer_text.h"

namespace roadbook {

namespace {

// Only ASCII is integer text: QChar's own digit tests would also accept other scripts' digits.
int decimalDigitValue(char16_t unit) {
    return unit >= u'0' && unit <= u'9' ? unit - u'0' : -1;
}

int hexDigitValue(char16_t unit) {
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    return decimalDigitValue(unit);
}

bool isHexMark(char16_t unit) {
    return unit == u'x' || unit == u'X';
}

// One or more decimal digits, the magnitude at most 2^31 when negative, 2^31 - 1 otherwise.
std::optional<std::int32_t> decimalFromDigits(QStringView digits, bool negative) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t magnitude = 0;
    for (const QChar character : digits) {
        const int digit = decimalDigitValue(character.unicode());
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is: it is at most ten times the limit plus nine here.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// One or more hexadecimal digits, at most eight of them after the leading zeros: the 32 bits
// of a two's-complement value.
std::optional<std::int32_t> hexadecimalFromDigits(QStringView digits) {
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    std::uint32_t bits = 0;
    int significantDigits = 0;
    for (const QChar character : digits) {
        const int digit = hexDigitValue(character.unicode());
        if (digit < 0) {
            return std::nullopt;
        }
        // Zeros count only after a non-zero digit: 0000000001 has one significant digit, while
        // 100000000 has nine and is refused.
        if (significantDigits > 0 || digit != 0) {
            if (++significantDigits > 8) {
                return std::nullopt;
            }
        }
        bits = (bits << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(bits);
}

} // namespace

std::optional<std::int32_t> integerFromText(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ') {
        ++start;
    }
    const QStringView rest = text.sliced(start);
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    const char16_t first = rest[0].unicode();
    if (first == u'$' || isHexMark(first)) {
        return hexadecimalFromDigits(rest.sliced(1));
    }
    // Tested before the decimal reading, which would fail at the x; 0x1F goes on as 1F and gives
    // 31.
    if (first == u'0' && rest.size() > 1 && isHexMark(rest[1].unicode())) {
        return hexadecimalFromDigits(rest.sliced(2));
    }
    if (first == u'+' || first == u'-') {
        return decimalFromDigits(rest.sliced(1), first == u'-');
    }
    return decimalFromDigits(rest, false);
}

} // namespace roadbook
