/*
 * Joins path and reason into one line, with the advice only for AccessDenied.
 */
#include "sensor/access/open_failure_message.h"

namespace sensor {

std::string openFailureMessage(const std::string& path, const fairezr::Failure<OpenFailure>& failure,
                               const std::string& accessDeniedAdvice) {
    std::string message = "fairezr: cannot open the HID device " + path + ": " + failure.reason;
    // Without advice the line ends at the reason, with no dangling separator.
    if (failure.kind == OpenFailure::AccessDenied && !accessDeniedAdvice.empty()) {
        message += " - " + accessDeniedAdvice;
    }
    return message;
}

} // namespace sensor
