#pragma once

#include "sensor/access/hid_backend.h"

#include <atomic>
#include <hidapi.h>

namespace sensor {

// A device read through hidapi, with a time-out: hidapi's read cannot be woken otherwise, so an
// interruption is noticed within kInterruptionCheckMilliseconds.
class HidapiDevice final : public HidDevice {
public:
    static constexpr int kInterruptionCheckMilliseconds = 50;

    // Takes over `device`, open; destroying this closes it.
    explicit HidapiDevice(hid_device* device) : device_(device) {}
    ~HidapiDevice() override;
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    ReadResult read(std::span<std::uint8_t> buffer) override;
    void interrupt() override;
    // hidapi gives the descriptor from 0.14 on; Debian 12's 0.13 fails with a reason that says so.
    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override;

private:
    hid_device* const device_;
    std::atomic<bool> interrupted_{false};
};

} // namespace sensor
