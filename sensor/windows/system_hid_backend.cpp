/*
 * Makes the Windows backend the system's one; the caller owns it.
 */
#include "sensor/access/system_hid_backend.h"

#include "sensor/windows/windows_hid_backend.h"

namespace sensor {

std::unique_ptr<HidBackend> systemHidBackend() {
    return std::make_unique<WindowsHidBackend>();
}

} // namespace sensor
