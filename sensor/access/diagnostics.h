#pragma once

#include <iosfwd>
#include <mutex>
#include <string>

namespace sensor {

// The HID access layer's one stream of diagnostics: whole lines, from any thread, never
// interleaved. Every line the layer and its backend print goes through it.
class Diagnostics {
public:
    // `stream` must outlive this object.
    explicit Diagnostics(std::ostream& stream) : stream_(stream) {}

    void line(const std::string& text);

private:
    std::ostream& stream_;
    std::mutex mutex_; // one line at a time
};

} // namespace sensor
