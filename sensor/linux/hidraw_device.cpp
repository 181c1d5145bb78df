#include "sensor/linux/hidraw_device.h"

#include "sensor/linux/hidraw_sysfs.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace sensor {

namespace {

std::string errorText(int error) {
    return std::generic_category().message(error);
}

ReadResult failed(int error) {
    return noReport(NoReport::Failed, errorText(error));
}

OpenFailure openFailureOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return OpenFailure::AccessDenied;
    // The node is gone, or going: its device was pulled out or its driver unbound.
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return OpenFailure::Gone;
    default:
        return OpenFailure::Failed;
    }
}

} // namespace

// The report descriptor is read at once, while the node is open: a device that goes meanwhile
// takes its sysfs folder with it, and is then gone rather than of an unknown descriptor.
OpenResult HidrawDevice::open(const std::string& path) {
    // Read only: the layer never writes to a device.
    const int node = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (node < 0) {
        const int error = errno;
        return fairezr::Failure<OpenFailure>{openFailureOf(error), errorText(error)};
    }
    fairezr::Result<std::vector<std::uint8_t>> descriptor = readHidrawReportDescriptor(path);
    if (const std::optional<std::string> file = hidrawReportDescriptorFile(path);
        !descriptor && file && !std::filesystem::exists(*file)) {
        close(node);
        return fairezr::Failure<OpenFailure>{OpenFailure::Gone, descriptor.failure().reason};
    }
    return make(node, path, std::move(descriptor));
}

OpenResult HidrawDevice::adopt(int node, std::string path) {
    return make(node, std::move(path), std::nullopt);
}

OpenResult HidrawDevice::make(int node, std::string path,
                              std::optional<fairezr::Result<std::vector<std::uint8_t>>> descriptor) {
    const int interruption = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (interruption < 0) {
        const int error = errno;
        close(node);
        return fairezr::Failure<OpenFailure>{OpenFailure::Failed, "eventfd: " + errorText(error)};
    }
    return OpenResult(std::unique_ptr<HidDevice>(
        new HidrawDevice(node, interruption, std::move(path), std::move(descriptor))));
}

HidrawDevice::HidrawDevice(int node, int interruption, std::string path,
                           std::optional<fairezr::Result<std::vector<std::uint8_t>>> descriptor)
    : node_(node), interruption_(interruption), path_(std::move(path)), descriptor_(std::move(descriptor)) {}

HidrawDevice::~HidrawDevice() {
    close(interruption_);
    close(node_);
}

// hidraw hands out one report per read(), cut to the buffer. A node whose device is gone
// polls as hung up and, once its last reports are read, reads fail with EIO.
ReadResult HidrawDevice::read(std::span<std::uint8_t> buffer) {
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
            return noReport(NoReport::Interrupted);
        }
        const short events = watched[1].revents;
        if ((events & POLLNVAL) != 0) {
            return failed(EBADF);
        }
        if ((events & POLLIN) == 0) {
            return noReport(NoReport::Gone);
        }
        const ssize_t received = ::read(node_, buffer.data(), buffer.size());
        if (received > 0) {
            // One look more, which does not wait, says whether another report came meanwhile.
            pollfd next{node_, POLLIN, 0};
            const bool emptied = poll(&next, 1, 0) == 0;
            return ReceivedReport{static_cast<std::size_t>(received), waited, emptied};
        }
        if (received == 0 || errno == EIO || errno == ENODEV) {
            return noReport(NoReport::Gone);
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
fairezr::Result<std::vector<std::uint8_t>> HidrawDevice::reportDescriptor() {
    return descriptor_ ? *descriptor_ : readHidrawReportDescriptor(path_);
}

} // namespace sensor
