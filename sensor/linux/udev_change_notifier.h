#pragma once

#include "sensor/access/hid_backend.h"

#include <memory>
#include <string>

struct udev;
struct udev_monitor;

namespace sensor {

class Diagnostics;

// Wakes on the hidraw events of a libudev monitor (add, remove, and the change that
// `udevadm trigger` makes), with poll() on the monitor and on two eventfds that stop() and
// lookAgain() signal: nothing runs while no device comes or goes.
//
// The source is udevd's when it runs, so that an event comes once the node's permissions are
// set; the kernel's otherwise (a minimal system without udevd). A kernel remove event, like a
// node that hangs up, can come while the device is still listed, so each wake is followed by
// one more a moment later, which lets the watcher look again.
class UdevChangeNotifier final : public DeviceChangeNotifier {
public:
    // Starts listening, or fails with the reason. Failures while listening go to
    // `diagnostics`, which must outlive the notifier.
    static fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> create(Diagnostics& diagnostics);
    ~UdevChangeNotifier() override;
    UdevChangeNotifier(const UdevChangeNotifier&) = delete;
    UdevChangeNotifier& operator=(const UdevChangeNotifier&) = delete;

    bool waitForChange() override;
    void stop() override;
    void lookAgain() override;

private:
    UdevChangeNotifier(Diagnostics& diagnostics, udev* context, udev_monitor* monitor, int stopEvent,
                       int lookAgainEvent);
    bool receiveHidrawEvents();
    void signal(int event, const char* what);

    Diagnostics& diagnostics_;
    udev* const context_;
    udev_monitor* const monitor_;
    const int stopEvent_;
    const int lookAgainEvent_;
    bool lookAgainPending_ = false; // the watcher's thread alone
};

} // namespace sensor
