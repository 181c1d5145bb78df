// hid_vm_user_reader: the program's link to the sensor without its widgets, run by the guest test
// as a user with no access to the sensor yet. The layer's events go through the main window's
// hook and counter decoder, as in the program, and it prints what the window would show: "link:"
// and the link status's French text whenever it is set, "DIST" and the live distance at each end
// of frame. The layer's diagnostics go to standard error, as in the program. Runs until killed.
#include "app/link_status_text.h"
#include "sensor/access/system_hid_access.h"
#include "sensor/access/system_hid_backend.h"
#include "sensor/counter_decoder.h"
#include "sensor/device_event_hook.h"
#include "sensor/hid_access.h"
#include "tests/support/recording_target.h"

#include <chrono>
#include <cstdio>
#include <string_view>

int main() {
    test_support::RecordingTarget queue;
    sensor::SystemHidAccess hid(sensor::systemHidBackend());
    sensor::CounterDecoder decoder;
    sensor::DeviceEventHook hook(hid, decoder);
    hid.Connect(&queue);
    for (;;) {
        const auto message = queue.next(std::chrono::hours(1));
        if (!message) {
            continue;
        }
        const sensor::DeviceEventHook::Outcome outcome = hook.handle(*message);
        if (outcome.linkStatus) {
            const std::string_view text = linkStatusText(*outcome.linkStatus);
            std::printf("link: %.*s\n", static_cast<int>(text.size()), text.data());
        }
        if (outcome.liveDistance) {
            std::printf("DIST %d\n", *outcome.liveDistance);
        }
        std::fflush(stdout);
    }
}
