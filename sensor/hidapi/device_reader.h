#pragma once

#include "hid_backend.h"
#include "input_report.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace sensor {

// How the reads of a device begin.
enum class ReportFraming {
    IdFirst, // every read starts with the report ID
    DataOnly // reads carry the data alone: the reader puts report ID 0 in front
};

// Reads the input reports of one open device on a thread of its own, until it is stopped or
// the device fails. The thread owns the device: it alone reads it, and it closes it as it
// ends. The listener is called on that thread.
class DeviceReader {
public:
    struct Listener {
        // Each report, in arrival order.
        std::function<void(const InputReport&)> report;
        // Once, with the error, when reading ends on a failure of the device.
        std::function<void(const std::string&)> failed;
    };

    DeviceReader(std::unique_ptr<HidDevice> device, ReportFraming framing, Listener listener);
    // Stops the thread and waits for it.
    ~DeviceReader();
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

    // Asks the thread to end within one read timeout, without waiting for it.
    void requestStop();

    // False once the thread has ended on a failure of the device.
    bool running() const;

private:
    void run(std::unique_ptr<HidDevice> device);

    const ReportFraming framing_;
    const Listener listener_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{true};
    std::thread thread_; // last: starts once everything it uses exists
};

} // namespace sensor
