#include "sensor/hidapi/hidraw_device.h"

#include "sensor/hidapi/hidraw_sysfs.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace sensor {

namespace {

std::string errorText(int error) {
    return std::generic_category().message(error);
}

HidDevice::ReadResult failed(int error) {
    return HidDevice::ReadResult::failed(errorText(error));
}

} // namespace

std::unique_ptr<HidrawDevice> HidrawDevice::open(const std::string& path, OpenError& error) {
    // Read only: the layer never writes to a device.
    const int node = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (node < 0) {
        error = {.reason = errorText(errno), .accessDenied = errno == EACCES || errno == EPERM};
        return nullptr;
    }
    return adopt(node, path, error);
}

std::unique_ptr<HidrawDevice> HidrawDevice::adopt(int node, std::string path, OpenError& error) {
    const int interruption = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (interruption < 0) {
        error = {.reason = "eventfd: " + errorText(errno), .accessDenied = false};
        close(node);
        return nullptr;
    }
    return std::unique_ptr<HidrawDevice>(new HidrawDevice(node, interruption, std::move(path)));
}

HidrawDevice::HidrawDevice(int node, int interruption, std::string path)
    : node_(node), interruption_(interruption), path_(std::move(path)) {}

HidrawDevice::~HidrawDevice() {
    close(interruption_);
    close(node_);
}

// hidraw hands out one report per read(), cut to the buffer. A node whose device is gone
// polls as hung up and, once its last reports are read, reads fail with EIO.
HidDevice::ReadResult HidrawDevice::read(std::span<std::uint8_t> buffer) {
    // The first look does not wait, which tells a report that was waiting from one waited for.
    bool waited = false;
    for (;;) {
        std::array<pollfd, 2> watched{{{interruption_, POLLIN, 0}, {node_, POLLIN, 0}}};
        const int ready = poll(watched.data(), watched.size(), waited ? -1 : 0);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(errno);
        }
        if (ready == 0) {
            waited = true;
            continue;
        }
        if (watched[0].revents != 0) {
            return ReadResult::interrupted();
        }
        const short events = watched[1].revents;
        if ((events & POLLNVAL) != 0) {
            return failed(EBADF);
        }
        if ((events & POLLIN) == 0) {
            return ReadResult::gone();
        }
        const ssize_t received = ::read(node_, buffer.data(), buffer.size());
        if (received > 0) {
            return ReadResult::report(static_cast<std::size_t>(received), waited);
        }
        if (received == 0 || errno == EIO || errno == ENODEV) {
            return ReadResult::gone();
        }
        if (errno != EINTR && errno != EAGAIN) {
            return failed(errno);
        }
    }
}

void HidrawDevice::interrupt() {
    const std::uint64_t one = 1;
    // Cannot fail short of a full counter, and then the eventfd is signalled already.
    [[maybe_unused]] const ssize_t written = write(interruption_, &one, sizeof one);
}

// From sysfs: it asks nothing of the device.
std::optional<std::vector<std::uint8_t>> HidrawDevice::reportDescriptor(std::string& error) {
    return readHidrawReportDescriptor(path_, error);
}

} // namespace sensor
