/*
 * Answers the HID interface with fixed values: Connect ignores the message target it is given, so
 * nothing is posted from here, every lookup gives 0 and every read fails.
 */
#pragma once

#include "sensor/hid_access.h"

// A HID layer with nothing attached: the correction benchmark needs no sensor.
class SilentHidAccess final : public sensor::HidAccess {
public:
    void Connect(sensor::MessageTarget*) override {}
    void Disconnect() override {}
    sensor::DeviceHandle GetHandle(std::uint32_t, std::uint32_t) override { return 0; }
    std::uint32_t GetVendorID(sensor::DeviceHandle) override { return 0; }
    std::uint32_t GetProductID(sensor::DeviceHandle) override { return 0; }
    bool Read(sensor::DeviceHandle, std::span<std::uint8_t>) override { return false; }
    sensor::ReadNotifyResult SetReadNotify(sensor::DeviceHandle, bool) override {
        // The kind is set beside the text, for callers that branch on it.
        return fairezr::Failure<sensor::NotRead>{sensor::NotRead::NoDevice, "no device"};
    }
};
