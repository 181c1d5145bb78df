#pragma once

#include "sensor/hid_access.h"
#include "sensor/simulated/counter_frame.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <QString>
#include <QStringList>
#include <vector>

// A HID access layer whose devices a test declares; it records every call in order.
class FakeHidAccess : public sensor::HidAccess {
public:
    struct Device {
        std::uint32_t vendorId = 0;
        std::uint32_t productId = 0;
        std::deque<std::vector<std::uint8_t>> reports; // each: report ID, then data
        bool attached = true;                          // a device pulled out keeps its IDs, as the layer's do
    };

    void Connect(sensor::MessageTarget* window) override {
        calls << QStringLiteral("Connect");
        target = window;
    }
    void Disconnect() override { calls << QStringLiteral("Disconnect"); }
    sensor::DeviceHandle GetHandle(std::uint32_t vendorId, std::uint32_t productId) override {
        calls << QStringLiteral("GetHandle(%1,%2)").arg(vendorId).arg(productId);
        for (const auto& [handle, device] : devices) {
            if (device.attached && device.vendorId == vendorId && device.productId == productId) {
                return handle;
            }
        }
        return 0;
    }
    std::uint32_t GetVendorID(sensor::DeviceHandle device) override {
        calls << QStringLiteral("GetVendorID(%1)").arg(device);
        const auto found = devices.find(device);
        return found == devices.end() ? 0 : found->second.vendorId;
    }
    std::uint32_t GetProductID(sensor::DeviceHandle device) override {
        calls << QStringLiteral("GetProductID(%1)").arg(device);
        const auto found = devices.find(device);
        return found == devices.end() ? 0 : found->second.productId;
    }
    bool Read(sensor::DeviceHandle device, std::span<std::uint8_t> buffer) override {
        calls << QStringLiteral("Read(%1)").arg(device);
        const auto found = devices.find(device);
        if (found == devices.end() || found->second.reports.empty()) {
            return false;
        }
        const std::vector<std::uint8_t>& report = found->second.reports.front();
        std::memcpy(buffer.data(), report.data(), std::min(buffer.size(), report.size()));
        found->second.reports.pop_front();
        return true;
    }
    sensor::ReadNotifyResult SetReadNotify(sensor::DeviceHandle device, bool notify) override {
        calls << QStringLiteral("SetReadNotify(%1,%2)").arg(device).arg(notify);
        if (const auto found = devices.find(device); found == devices.end() || !found->second.attached) {
            return fairezr::Failure<sensor::NotRead>{sensor::NotRead::NoDevice, "no such device"};
        }
        if (const auto refused = notRead.find(device); refused != notRead.end()) {
            return fairezr::Failure<sensor::NotRead>{refused->second, "as the test says"};
        }
        return {};
    }

    // Queues one report of the device with data byte `data` and posts its event.
    void sendReport(sensor::DeviceHandle device, std::uint8_t data) { sendReport(device, {0, data}); }

    // Queues one report as a read returns it (report ID, then any number of data bytes) and
    // posts its event.
    void sendReport(sensor::DeviceHandle device, std::vector<std::uint8_t> report) {
        devices[device].reports.push_back(std::move(report));
        target->postMessage(sensor::kHidEventMessage, sensor::kInputReportReady, device);
    }

    // Queues the sensor's counter frame for `count`, one report a byte, as the sensor sends it.
    void sendFrame(sensor::DeviceHandle device, std::uint32_t count) {
        for (const std::uint8_t data : sensor::counterFrame(count)) {
            sendReport(device, data);
        }
    }

    std::map<sensor::DeviceHandle, Device> devices;
    // The devices that SetReadNotify cannot read, and why.
    std::map<sensor::DeviceHandle, sensor::NotRead> notRead;
    sensor::MessageTarget* target = nullptr;
    QStringList calls;
};
