/*
 * Converts between Windows' UTF-16 and UTF-8, and puts system errors into words. Each conversion
 * calls the system twice, once for the size and once to fill a string of that size.
 */
#include "sensor/windows/windows_text.h"

#include <windows.h>

namespace sensor {

std::string utf8FromWide(std::wstring_view text) {
    // The system call rejects a length of 0, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    // With an explicit length no terminator is counted: "é" gives a size of 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string systemErrorText(const char* call, unsigned long code) {
    // The system allocates the text and stores its address here. If it has none, the length is 0
    // and the pointer stays null, which LocalFree accepts.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8 = utf8FromWide(std::wstring_view(text, length));
    LocalFree(text);
    // System messages usually end with a line break, which would split the caller's line.
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) {
        utf8.pop_back();
    }
    return std::string(call) + ": " + (utf8.empty() ? "error " + std::to_string(code) : utf8);
}

std::string lastErrorText(const char* call) {
    return systemErrorText(call, GetLastError());
}

} // namespace sensor
