/*
 * Creates a virtual HID device through /dev/uhid and lets a test plug, unplug, rebind and feed it.
 * Requests are written from the calling thread, while a thread started by the constructor reads
 * what the kernel sends back, answers report requests and records opens and closes in opened_ for
 * waitOpened(). The phys_ string, numbered per object, is how the device is found again in sysfs.
 * Listing, opening and input need a successful plug() first.
 */
#include "tests/hid_vm/uhid_device.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace hid_vm {

namespace {

constexpr auto kListedPollPeriod = std::chrono::milliseconds(5);

std::atomic<unsigned> devicesMade = 0;

[[noreturn]] void throwSystemError(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Writes one whole event: the kernel takes a uhid event only in a single write.
bool writeEvent(int uhid, const uhid_event& event) {
    ssize_t written;
    do {
        // A signal can interrupt the call before anything is taken, so the whole event is written
        // again.
        written = write(uhid, &event, sizeof event);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof event);
}

// A driver's bind or unbind file takes the device's name in one write.
void writeControl(const std::filesystem::path& control, const std::string& text) {
    const int file = open(control.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0) {
        throwSystemError(control.c_str());
    }
    const ssize_t written = write(file, text.data(), text.size());
    // close() may change errno, so the write's error is saved first.
    const int error = errno;
    close(file);
    if (written != static_cast<ssize_t>(text.size())) {
        // A short write sets no errno, so EIO stands for it.
        errno = written < 0 ? error : EIO;
        throwSystemError(control.c_str());
    }
}

// Copies text into a fixed field of a packed request, leaving room for the final zero.
void copyText(void* field, std::size_t fieldSize, const std::string& text) {
    // In a 64-byte field a 70-byte text is cut to 63 bytes. The last byte is zero only because the
    // caller starts from a zeroed event.
    std::memcpy(field, text.data(), std::min(text.size(), fieldSize - 1));
}

} // namespace

UhidDevice::UhidDevice(UhidIdentity identity)
    : identity_(std::move(identity)), phys_("fairezr-hid-vm/" + std::to_string(++devicesMade)) {
    // Checked before anything is opened, so there is nothing to close on this path. The limit is
    // also the size of rd_data, which plug() fills without a check of its own.
    if (identity_.reportDescriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        throw std::invalid_argument("report descriptor too long for uhid");
    }
    uhid_ = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (uhid_ < 0) {
        throwSystemError("open /dev/uhid");
    }
    stopEvent_ = eventfd(0, EFD_CLOEXEC);
    if (stopEvent_ < 0) {
        // The destructor doesn't run when a constructor throws, so uhid_ is closed by hand, with
        // errno saved before that.
        const int error = errno;
        close(uhid_);
        throw std::system_error(error, std::generic_category(), "eventfd");
    }
    // Started last, because the thread polls both descriptors from its first step.
    requests_ = std::thread([this] { serveKernelRequests(); });
}

UhidDevice::~UhidDevice() {
    if (plugged_) {
        uhid_event event{};
        event.type = UHID_DESTROY;
        writeEvent(uhid_, event);
    }
    // An eventfd takes an 8-byte number; once it is above zero the descriptor turns readable,
    // which ends the thread's poll.
    const std::uint64_t stop = 1;
    if (write(stopEvent_, &stop, sizeof stop) == static_cast<ssize_t>(sizeof stop)) {
        requests_.join();
    } else {
        // Without the wake-up the thread would never end; the test process is lost anyway.
        std::terminate();
    }
    // Closed only after the join: the thread could otherwise poll a descriptor number that has
    // been closed or given to another file.
    close(stopEvent_);
    close(uhid_);
}

void UhidDevice::plug() {
    {
        // Cleared before the create request, because the kernel can report an open as soon as the
        // device exists; clearing it later could wipe out that open and leave waitOpened() to time
        // out.
        std::lock_guard lock(mutex_);
        opened_ = false;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    copyText(event.u.create2.name, sizeof event.u.create2.name, identity_.name);
    copyText(event.u.create2.phys, sizeof event.u.create2.phys, phys_);
    // The layer lists only devices on the buses hidapi knows (listHidrawNodes), USB among them.
    event.u.create2.bus = BUS_USB;
    // The constructor's limit on the descriptor keeps this within 16 bits.
    event.u.create2.rd_size = static_cast<__u16>(identity_.reportDescriptor.size());
    event.u.create2.vendor = identity_.vendorId;
    event.u.create2.product = identity_.productId;
    std::copy(identity_.reportDescriptor.begin(), identity_.reportDescriptor.end(), event.u.create2.rd_data);
    if (!writeEvent(uhid_, event)) {
        throwSystemError("UHID_CREATE2");
    }
    plugged_ = true;
}

void UhidDevice::unplug() {
    uhid_event event{};
    event.type = UHID_DESTROY;
    if (!writeEvent(uhid_, event)) {
        throwSystemError("UHID_DESTROY");
    }
    plugged_ = false;
}

// Makes the kernel driver let go of the device and take it again while the uhid device itself
// stays plugged. The device is found by its HID_PHYS line, and its directory name is what the
// driver's control files expect.
void UhidDevice::rebindDriver() {
    namespace fs = std::filesystem;
    for (const auto& device : fs::directory_iterator("/sys/bus/hid/devices")) {
        std::ifstream uevent(device.path() / "uevent");
        for (std::string line; std::getline(uevent, line);) {
            if (line != "HID_PHYS=" + phys_) {
                continue;
            }
            const std::string name = device.path().filename().string();
            // Resolved to the driver's own directory before the unbind, which removes the device's
            // `driver` link; the bind could not be reached through it afterwards.
            const fs::path driver = fs::canonical(device.path() / "driver");
            for (const char* const action : {"unbind", "bind"}) {
                writeControl(driver / action, name);
            }
            return;
        }
    }
    errno = ENODEV;
    throwSystemError("no HID device of this uhid device in /sys/bus/hid/devices");
}

// The kernel tells no event when the node is made: it is looked for.
bool UhidDevice::waitListed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks before it checks the deadline, so a timeout of zero still gets one look.
    while (!node()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kListedPollPeriod);
    }
    return true;
}

// Once its /dev node exists, opening the hidraw node waits in the kernel until the node is
// ready, so the node's presence is enough.
std::optional<std::string> UhidDevice::node() const {
    std::error_code error;
    // With the error code, a directory that can't be opened gives an empty loop and so no node,
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/hidraw", error)) {
        std::ifstream uevent(entry.path() / "device" / "uevent");
        for (std::string line; std::getline(uevent, line);) {
            if (line == "HID_PHYS=" + phys_) {
                const std::filesystem::path node = "/dev" / entry.path().filename();
                // The sysfs entry can appear before the /dev node does. Until both exist the
                // answer is none, and waitListed() goes on polling.
                if (!std::filesystem::exists(node, error)) {
                    return std::nullopt;
                }
                return node.string();
            }
        }
    }
    return std::nullopt;
}

bool UhidDevice::waitOpened(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Waits on a state, not on a new event: an open that came earlier and still stands returns
    // true at once, while one already closed again doesn't count.
    return changed_.wait_for(lock, timeout, [this] { return opened_; });
}

bool UhidDevice::sendInput(std::span<const std::uint8_t> report) {
    uhid_event event{};
    event.type = UHID_INPUT2;
    // The event holds the report in a fixed array, so a longer one is refused before the copy.
    // False therefore means either too long or not accepted by the kernel.
    if (report.size() > sizeof event.u.input2.data) {
        return false;
    }
    event.u.input2.size = static_cast<__u16>(report.size());
    std::copy(report.begin(), report.end(), event.u.input2.data);
    return writeEvent(uhid_, event);
}

void UhidDevice::serveKernelRequests() {
    pollfd watched[] = {{uhid_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
    for (;;) {
        // No time limit: the thread sleeps until the kernel sends an event or the destructor
        // signals stopEvent_.
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::terminate();
        }
        // Looked at first, so a stop ends the thread even while kernel events are still waiting.
        if (watched[1].revents != 0) {
            return;
        }
        if (watched[0].revents & POLLIN) {
            handleKernelEvent();
        }
    }
}

void UhidDevice::handleKernelEvent() {
    uhid_event event{};
    // One read takes one event; if more are waiting, poll() returns at once and the loop comes
    // back here.
    if (read(uhid_, &event, sizeof event) <= 0) {
        return;
    }
    uhid_event reply{};
    switch (event.type) {
    case UHID_OPEN:
    case UHID_CLOSE: {
        std::lock_guard lock(mutex_);
        // Set under the mutex that waitOpened() holds while it tests the flag, so a change can't
        // slip in between its test and its sleep.
        opened_ = event.type == UHID_OPEN;
        changed_.notify_all();
        break;
    }
    // The device has no feature reports and ignores output: answered at once, or the
    // kernel's caller would wait for its time-out.
    case UHID_GET_REPORT:
        reply.type = UHID_GET_REPORT_REPLY;
        // The kernel matches an answer to its request by this id, so it is copied back unchanged;
        // the error makes the request fail.
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        writeEvent(uhid_, reply);
        break;
    case UHID_SET_REPORT:
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        writeEvent(uhid_, reply);
        break;
    // Other events, such as start, stop and output, expect no answer.
    default:
        break;
    }
}

} // namespace hid_vm
