#include "sensor/device_event_hook.h"

namespace sensor {

// The product ID is asked only once the vendor matched, each compared as a whole 32-bit value.
bool DeviceEventHook::isSensor(DeviceHandle device) {
    return hid_.GetVendorID(device) == kSensorVendorId && hid_.GetProductID(device) == kSensorProductId;
}

DeviceEventHook::Outcome DeviceEventHook::handle(const WindowMessage& message) {
    Outcome outcome;
    if (message.number != kHidEventMessage) {
        return outcome;
    }
    switch (message.wParam) {
    case kDevicePlugged:
        currentDevice_ = message.lParam;
        if (isSensor(currentDevice_)) {
            // Shown at once; the device list change that follows says whether it is read.
            if (linkSensor_ == 0) {
                outcome.linkStatus = LinkStatus::Connected;
            }
            outcome.consumed = true;
        }
        break;
    case kDeviceUnplugged:
        currentDevice_ = message.lParam;
        if (isSensor(currentDevice_) && (linkSensor_ == 0 || linkSensor_ == currentDevice_)) {
            linkSensor_ = 0;
            outcome.linkStatus = LinkStatus::Disconnected;
        }
        outcome.consumed = true;
        break;
    case kDeviceListChanged:
        outcome.linkStatus = readTheSensor();
        outcome.consumed = true;
        break;
    case kInputReportReady:
        currentDevice_ = message.lParam;
        if (isSensor(currentDevice_)) {
            // A failed read is not detected: byte 1 then still holds the last report's data byte,
            // and decoding a byte again leaves the registers as they were. Another sensor's
            // reports are taken from the layer but not decoded.
            hid_.Read(currentDevice_, inputReport_);
            if (linkSensor_ == 0 || linkSensor_ == currentDevice_) {
                outcome.liveDistance = decoder_.decode(inputReport_[1]);
            }
        }
        outcome.consumed = true;
        break;
    default:
        break;
    }
    return outcome;
}

// Reading starts only here, whatever GetHandle answers: a plug alone opens nothing. The layer's
// answer is the link status: a sensor plugged in but not read is never shown as working.
std::optional<LinkStatus> DeviceEventHook::readTheSensor() {
    currentDevice_ = hid_.GetHandle(kSensorVendorId, kSensorProductId);
    const ReadNotifyResult read = hid_.SetReadNotify(currentDevice_, true);
    if (read) {
        linkSensor_ = currentDevice_;
        return LinkStatus::Connected;
    }
    switch (read.failure().kind) {
    case NotRead::NoDevice:
        // None attached, or gone already: its unplug is on its way.
        linkSensor_ = 0;
        return std::nullopt;
    case NotRead::AccessDenied:
        linkSensor_ = currentDevice_;
        return LinkStatus::NoAccess;
    case NotRead::Failing:
        linkSensor_ = currentDevice_;
        return LinkStatus::Unreadable;
    }
    return std::nullopt;
}

} // namespace sensor
