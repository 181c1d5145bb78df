#pragma once

#include "sensor/access/hid_backend.h"

#include <memory>
#include <optional>
#include <string>

namespace sensor {

// A hidraw node read directly, not through hidapi: hidapi's read can only be woken by a
// report, its time-out or a signal, where this one sleeps in poll() on the node and on an
// eventfd that interrupt() signals, so a silent sensor costs no wake-up at all. Signals are
// sat through: an interrupted poll() or read() is simply made again.
class HidrawDevice final : public HidDevice {
public:
    // Opens the node at `path` for reading, or fails with the system's reason; a node that is
    // not there, or goes as it is opened, is Gone.
    static OpenResult open(const std::string& path);

    // Takes over `node`, an open descriptor that poll() and read() serve as they serve a hidraw
    // node (a pipe, in the tests and benchmarks); `path` names the node in sysfs for its report
    // descriptor. Fails, with `node` closed, when the eventfd cannot be made.
    static OpenResult adopt(int node, std::string path);

    ~HidrawDevice() override;
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    ReadResult read(std::span<std::uint8_t> buffer) override;
    void interrupt() override;
    fairezr::Result<std::vector<std::uint8_t>> reportDescriptor() override;

private:
    // `descriptor`: the one read as the node was opened; none to read it when asked.
    static OpenResult make(int node, std::string path,
                           std::optional<fairezr::Result<std::vector<std::uint8_t>>> descriptor);
    HidrawDevice(int node, int interruption, std::string path,
                 std::optional<fairezr::Result<std::vector<std::uint8_t>>> descriptor);

    const int node_;
    const int interruption_;
    const std::string path_;
    const std::optional<fairezr::Result<std::vector<std::uint8_t>>> descriptor_;
};

} // namespace sensor
