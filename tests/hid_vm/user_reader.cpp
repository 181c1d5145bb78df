// hid_vm_user_reader: the program's use of the HID layer, run by the guest test as a user with
// no access to the sensor yet. At every device list change it switches the sensor's read
// notification on, as the main window does, and prints "read notify on" or "read notify
// refused"; then "report 0xNN" for the data byte of each report it reads. The layer's
// diagnostics go to standard error, as in the program. Runs until it is killed.
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"
#include "sensor/hid_access.h"
#include "tests/support/recording_target.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

int main() {
    test_support::RecordingTarget queue;
    sensor::SystemHidAccess hid(sensor::systemHidBackend());
    hid.Connect(&queue);
    std::array<std::uint8_t, sensor::kMaxInputReportSize> buffer{};
    for (;;) {
        const auto message = queue.next(std::chrono::hours(1));
        if (!message || message->number != sensor::kHidEventMessage) {
            continue;
        }
        if (message->wParam == sensor::kDeviceListChanged) {
            const sensor::DeviceHandle sensorHandle =
                hid.GetHandle(sensor::kSensorVendorId, sensor::kSensorProductId);
            if (sensorHandle != 0) {
                std::printf("read notify %s\n", hid.SetReadNotify(sensorHandle, true) ? "on" : "refused");
            }
        } else if (message->wParam == sensor::kInputReportReady && hid.Read(message->lParam, buffer)) {
            std::printf("report 0x%02x\n", buffer[1]);
        }
        std::fflush(stdout);
    }
}
