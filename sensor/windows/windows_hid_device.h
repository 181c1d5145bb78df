#pragma once

#include "sensor/access/hid_backend.h"

#include <string>
#include <vector>

namespace sensor {

// A HID device interface read with the system's own calls: an overlapped ReadFile per report,
// waited for together with an event that interrupt() sets, so that a silent sensor costs no
// wake-up and an interruption ends the wait at once. Windows starts every report with its
// report ID, 0 for a device whose reports carry none, and tells a device pulled out
// (ERROR_DEVICE_NOT_CONNECTED) from a read that failed.
class WindowsHidDevice final : public HidDevice {
public:
    // Opens the interface at `path` (UTF-8) for reading.
    static OpenResult open(const std::string& path);

    ~WindowsHidDevice() override;
    WindowsHidDevice(const WindowsHidDevice&) = delete;
    WindowsHidDevice& operator=(const WindowsHidDevice&) = delete;

    ReadResult read(std::span<std::uint8_t> buffer) override;
    void interrupt() override;
    // Windows gives drivers a parsed form of the descriptor, never the descriptor itself; the
    // layer needs none here, as every report starts with its ID.
    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override;

private:
    WindowsHidDevice(void* device, void* readDone, void* interruption, std::size_t reportLength);

    void* const device_;
    void* const readDone_;             // the overlapped read's event
    void* const interruption_;         // manual-reset: set by interrupt(), never reset
    std::vector<std::uint8_t> report_; // room for the longest input report, its ID first
};

} // namespace sensor
