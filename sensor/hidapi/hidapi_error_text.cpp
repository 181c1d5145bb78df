/*
 * Turns hidapi's wide error string into UTF-8, one unit at a time, with a fixed text when hidapi
 * gives none.
 */
#include "sensor/hidapi/hidapi_error_text.h"

#include <cstdint>

namespace sensor {

std::string hidapiErrorText(hid_device* device) {
    const wchar_t* text = hid_error(device);
    if (text == nullptr) {
        return "unknown error";
    }
    std::string utf8;
    for (; *text != L'\0'; ++text) {
        const auto code = static_cast<std::uint32_t>(*text);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two bytes carry 11 bits: U+00E9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code >= 0xD800 && code < 0xE000) {
            utf8 += '?'; // a UTF-16 surrogate: not worth pairing in an error text
        } else if (code < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Reached only where wchar_t is wider than 16 bits. With 16-bit units such a character
            // arrives as two surrogates and gives two question marks.
            utf8 += static_cast<char>(0xF0 | (code >> 18));
            utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

} // namespace sensor
