/*
 * Passes open() through to the wrapped backend and puts the first device that opens inside a
 * wrapper whose read() returns a failure without waiting for a report. The wrapper still passes
 * interrupt() and reportDescriptor() on to the real device.
 */
#include "tests/hid_vm/unreadable_first_open_backend.h"

namespace hid_vm {

namespace {

class UnreadableDevice final : public sensor::HidDevice {
public:
    explicit UnreadableDevice(std::unique_ptr<sensor::HidDevice> device) : device_(std::move(device)) {}

    sensor::ReadResult read(std::span<std::uint8_t>) override {
        // Once interrupted, reads report the interruption instead of the injected failure, so a
        // reader told to stop sees a stop.
        if (interrupted_) {
            return sensor::noReport(sensor::NoReport::Interrupted);
        }
        return sensor::noReport(sensor::NoReport::Failed, UnreadableFirstOpenBackend::kReason);
    }
    void interrupt() override {
        interrupted_ = true;
        device_->interrupt();
    }
    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override {
        return device_->reportDescriptor();
    }

private:
    const std::unique_ptr<sensor::HidDevice> device_; // open all along, as the node is
    std::atomic<bool> interrupted_ = false;
};

} // namespace

sensor::OpenResult UnreadableFirstOpenBackend::open(const std::string& path) {
    sensor::OpenResult opened = system_->open(path);
    // A failed open returns before the exchange, so it does not use up the one injection; the
    // atomic exchange lets just one of several concurrent opens wrap its device.
    if (!opened || firstOpened_.exchange(true)) {
        return opened;
    }
    return sensor::OpenResult(std::make_unique<UnreadableDevice>(std::move(opened).value()));
}

} // namespace hid_vm
