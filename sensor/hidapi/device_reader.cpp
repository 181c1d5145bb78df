/*
 * Runs a thread that reads one device in a loop and hands each report to the listener, until a
 * stop is requested or a read fails. The stop flag is checked between reads, so each read has a
 * timeout.
 */
#include "device_reader.h"

#include <algorithm>
#include <span>

namespace sensor {

namespace {

// Short, so that a stop is noticed promptly; a report that comes is returned at once.
constexpr int kReadTimeoutMilliseconds = 50;

} // namespace

DeviceReader::DeviceReader(std::unique_ptr<HidDevice> device, ReportFraming framing, Listener listener)
    : framing_(framing), listener_(std::move(listener)),
      thread_(&DeviceReader::run, this, std::move(device)) {}

DeviceReader::~DeviceReader() {
    requestStop();
    thread_.join();
}

void DeviceReader::requestStop() {
    stopRequested_ = true;
}

bool DeviceReader::running() const {
    return running_;
}

void DeviceReader::run(std::unique_ptr<HidDevice> device) {
    const std::size_t idRoom = framing_ == ReportFraming::DataOnly ? 1 : 0;
    while (!stopRequested_) {
        InputReport report;
        const std::span<std::uint8_t> room = std::span(report.bytes).subspan(idRoom);
        const int received = device->read(room, kReadTimeoutMilliseconds);
        if (received < 0) {
            // The listener is told first, so running() is still true during this call.
            listener_.failed(device->error());
            running_ = false;
            break;
        }
        if (received == 0) {
            continue;
        }
        // The size counts the ID byte too: 8 data bytes under DataOnly make a report of 9.
        report.size = idRoom + std::min(static_cast<std::size_t>(received), room.size());
        listener_.report(report);
    }
    device.reset();
}

} // namespace sensor
