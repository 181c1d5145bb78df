#pragma once

#include "sensor/access/hid_backend.h"

#include <atomic>
#include <memory>

namespace hid_vm {

// The system's backend, but the first device it opens fails every read at once, as a node that
// the system cannot read through; the devices it opens later read as the system's do.
class UnreadableFirstOpenBackend final : public sensor::HidBackend {
public:
    static constexpr const char* kReason = "injected read failure";

    explicit UnreadableFirstOpenBackend(std::unique_ptr<sensor::HidBackend> system)
        : system_(std::move(system)) {}

    fairezr::Result<void> init() override { return system_->init(); }
    fairezr::Result<void> exit() override { return system_->exit(); }
    std::vector<sensor::HidDeviceInfo> enumerate() override { return system_->enumerate(); }
    sensor::OpenResult open(const std::string& path) override;
    std::string accessDeniedAdvice() const override { return system_->accessDeniedAdvice(); }
    bool readsStartWithReportId() const override { return system_->readsStartWithReportId(); }
    std::unique_ptr<sensor::DeviceChangeNotifier> watchChanges(sensor::Diagnostics& diagnostics) override {
        return system_->watchChanges(diagnostics);
    }

private:
    const std::unique_ptr<sensor::HidBackend> system_;
    std::atomic<bool> firstOpened_ = false;
};

} // namespace hid_vm
