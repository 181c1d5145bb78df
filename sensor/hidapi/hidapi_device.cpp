#include "sensor/hidapi/hidapi_device.h"

#include "sensor/hidapi/hidapi_error_text.h"

namespace sensor {

HidapiDevice::~HidapiDevice() {
    hid_close(device_);
}

ReadResult HidapiDevice::read(std::span<std::uint8_t> buffer) {
    // The first look does not wait, which tells a report that was waiting from one waited for.
    bool waited = false;
    while (!interrupted_) {
        const int received = hid_read_timeout(device_, buffer.data(), buffer.size(),
                                              waited ? kInterruptionCheckMilliseconds : 0);
        if (received > 0) {
            return ReceivedReport{static_cast<std::size_t>(received), waited};
        }
        if (received < 0) {
            // hidapi does not tell a device that went from one that failed.
            return noReport(NoReport::Failed, hidapiErrorText(device_));
        }
        waited = true;
    }
    return noReport(NoReport::Interrupted);
}

void HidapiDevice::interrupt() {
    interrupted_ = true;
}

fairezr::Result<std::vector<std::uint8_t>> HidapiDevice::reportDescriptor() {
#if HID_API_VERSION >= HID_API_MAKE_VERSION(0, 14, 0)
    std::vector<std::uint8_t> descriptor(HID_API_MAX_REPORT_DESCRIPTOR_SIZE);
    const int size = hid_get_report_descriptor(device_, descriptor.data(), descriptor.size());
    if (size < 0) {
        return fairezr::Failure<>{hidapiErrorText(device_)};
    }
    descriptor.resize(static_cast<std::size_t>(size));
    return descriptor;
#else
    return fairezr::Failure<>{"hidapi before 0.14 gives no report descriptor here"};
#endif
}

} // namespace sensor
