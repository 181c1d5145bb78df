#pragma once

#include "hid_backend.h"

#include <memory>
#include <string>

struct udev;
struct udev_monitor;

namespace sensor {

// Wakes on the hidraw events of a libudev monitor, with poll() on the monitor and on an
// eventfd that stop() signals: nothing runs while no device comes or goes.
//
// The source is udevd's when it runs, so that an event comes once the node's permissions are
// set; the kernel's otherwise (a minimal system without udevd). A kernel remove event can
// come while the device is still listed, so each event is followed by one more wake a
// moment later, which lets the watcher look again.
class UdevChangeNotifier final : public DeviceChangeNotifier {
public:
    // Starts listening, or returns nothing with the reason in `error`.
    static std::unique_ptr<UdevChangeNotifier> create(std::string& error);
    ~UdevChangeNotifier() override;
    UdevChangeNotifier(const UdevChangeNotifier&) = delete;
    UdevChangeNotifier& operator=(const UdevChangeNotifier&) = delete;

    bool waitForChange() override;
    void stop() override;

private:
    UdevChangeNotifier(udev* context, udev_monitor* monitor, int stopEvent);
    bool receiveHidrawEvents();

    udev* const context_;
    udev_monitor* const monitor_;
    const int stopEvent_;
    bool lookAgainPending_ = false;
};

} // namespace sensor
