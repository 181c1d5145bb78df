#pragma once

#include <cstdint>
#include <optional>
#include <QStringView>

namespace roadbook {

// Integer text, the only way text becomes a number in the road book:
//  - leading spaces (U+0020 only) are skipped; nothing may follow the last digit;
//  - decimal: an optional '+' or '-' directly followed by digits, any number of leading
//    zeros, the value within the signed 32-bit range;
//  - hexadecimal: a prefix "$", "x", "X", "0x" or "0X" (no sign before it) directly followed
//    by at most eight significant hexadecimal digits, read as 32-bit two's complement
//    ($FFFFFFFF is -1).
// Any other text is a conversion error: nothing is returned.
std::optional<std::int32_t> integerFromText(QStringView text);

} // namespace roadbook
