#pragma once

#include <string>
#include <string_view>

namespace sensor {

// Windows' wide strings in the layer's UTF-8.
std::string utf8FromWide(std::wstring_view text);
std::wstring wideFromUtf8(std::string_view text);

// "CALL: the system's text for CODE" (FormatMessage, in the system's language), or the code's
// number where the system has no text for it.
std::string systemErrorText(const char* call, unsigned long code);
// The same for the calling thread's last error (GetLastError).
std::string lastErrorText(const char* call);

} // namespace sensor
