#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace sensor::testing {

// The HID device that a test machine says it has attached, as "VVVV:PPPP" in hexadecimal in
// FAIREZR_TEST_ATTACHED_HID_DEVICE: the Windows build's guest test (tests/wine_vm/) sets it,
// with the sensor sending its frames all along. The tests that look at what is attached must
// then find it, and fail where they would skip.
struct AttachedDevice {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

inline std::optional<AttachedDevice> declaredAttachedDevice() {
    const char* const text = std::getenv("FAIREZR_TEST_ATTACHED_HID_DEVICE");
    unsigned vendor = 0;
    unsigned product = 0;
    if (text == nullptr || std::sscanf(text, "%4x:%4x", &vendor, &product) != 2) {
        return std::nullopt;
    }
    return AttachedDevice{static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
}

} // namespace sensor::testing
