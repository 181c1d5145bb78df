#pragma once

#include <cstdint>

// In the sensor's namespace, as the HID access layer is what speaks it.
namespace sensor {

// A message to the application window: its number, two parameters and the result value
// that the window's handling leaves, 32 bits each, as the HID access layer speaks them.
struct WindowMessage {
    std::uint32_t number = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
    std::int32_t result = 0;
};

// Where the HID access layer posts its messages: the application window.
// postMessage() is safe to call from any thread; the message is handled later on the
// user-interface thread, in the order posted.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) = 0;
};

} // namespace sensor
