/*
 * Gives callers a newly made hidraw backend that they own.
 */
#include "sensor/access/system_hid_backend.h"

#include "sensor/linux/hidraw_backend.h"

namespace sensor {

std::unique_ptr<HidBackend> systemHidBackend() {
    return std::make_unique<HidrawBackend>();
}

} // namespace sensor
