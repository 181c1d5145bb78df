/*
 * Writes each line under the mutex and flushes it at once.
 */
#include "sensor/access/diagnostics.h"

#include <ostream>

namespace sensor {

void Diagnostics::line(const std::string& text) {
    std::lock_guard lock(mutex_);
    stream_ << text << std::endl;
}

} // namespace sensor
