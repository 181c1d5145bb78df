#pragma once

#include "sensor/access/hid_backend.h"

#include <memory>
#include <string>
#include <thread>

namespace sensor {

class Diagnostics;

// Wakes when Windows tells that a HID device interface arrived or was removed: a thread of its
// own keeps a hidden message-only window registered for the HID interface class with
// RegisterDeviceNotification and turns its WM_DEVICECHANGE messages into an event. Nothing runs
// while no device comes or goes. (CM_Register_Notification would need no window, but Wine,
// where the Windows build is tested, only has it as a stub that aborts the program.)
class WindowsChangeNotifier final : public DeviceChangeNotifier {
public:
    // Starts listening, or fails with the reason. Failures while listening go to
    // `diagnostics`, which must outlive the notifier.
    static fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> create(Diagnostics& diagnostics);
    ~WindowsChangeNotifier() override;
    WindowsChangeNotifier(const WindowsChangeNotifier&) = delete;
    WindowsChangeNotifier& operator=(const WindowsChangeNotifier&) = delete;

    bool waitForChange() override;
    void stop() override;
    void lookAgain() override;

private:
    WindowsChangeNotifier(Diagnostics& diagnostics, void* changed, void* stopped);
    // The thread: registers the window, says so, then handles its messages until told to quit.
    void listen(std::string& error, void* registered);

    Diagnostics& diagnostics_;
    void* const changed_; // auto-reset event: a device came or went since the last wait
    void* const stopped_; // manual-reset event: stop() was called
    unsigned long threadId_ = 0;
    std::thread thread_;
};

} // namespace sensor
