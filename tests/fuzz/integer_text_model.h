#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The integer text rules written a second way, to check the conversion against: the text is
// taken apart by its form and the digits are judged by their count and value, where the
// conversion reads character by character.
std::optional<std::int32_t> integerFromTextModel(std::u16string_view text);
