#include "sensor/hidapi/open_failure_message.h"

namespace sensor {

std::string openFailureMessage(const std::string& path, const OpenError& error) {
    std::string message = "fairezr: cannot open the HID device " + path + ": " + error.reason;
#ifdef __linux__
    // Without the rule the hidraw node belongs to root alone.
    if (error.accessDenied) {
        message += " - the udev rule 69-fairezr-sensor.rules gives the logged-in user access to the sensor:"
                   " install it in /etc/udev/rules.d/ and plug the sensor in again";
    }
#endif
    return message;
}

} // namespace sensor
