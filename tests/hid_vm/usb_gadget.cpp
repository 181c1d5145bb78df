/*
 * Builds a one-function HID gadget as a tree of configfs folders, binds it to a dummy_hcd
 * controller and writes reports to its /dev/hidgN device. The host side is found separately, by
 * scanning sysfs for a hidraw node whose HID_PHYS starts with the port's prefix; the wait methods
 * and inEndpoint() repeat that scan until a deadline. plug() opens the device that sendInput()
 * writes to, and unplug() closes it before unbinding.
 */
#include "tests/hid_vm/usb_gadget.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace hid_vm {

namespace {

namespace fs = std::filesystem;

constexpr auto kListedPollPeriod = std::chrono::milliseconds(5);

[[noreturn]] void throwSystemError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// configfs takes each attribute in one write.
void writeAttribute(const fs::path& attribute, std::span<const std::uint8_t> value) {
    const int file = open(attribute.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0) {
        throwSystemError("open " + attribute.string());
    }
    const ssize_t written = write(file, value.data(), value.size());
    // Saved before close(), which may overwrite errno. A short write sets no errno at all, so it
    // is reported as EIO.
    const int error = errno;
    close(file);
    if (written != static_cast<ssize_t>(value.size())) {
        errno = written < 0 ? error : EIO;
        throwSystemError("write " + attribute.string());
    }
}

void writeAttribute(const fs::path& attribute, const std::string& value) {
    writeAttribute(attribute, std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

// A folder that already exists is no error: create_directory() then returns false and leaves the
// error code clear.
void makeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directory(folder, error);
    if (error) {
        throw std::system_error(error, "mkdir " + folder.string());
    }
}

// Four digits at least, zero-padded: 0x3F gives "0x003f", six characters and the terminator, which
// fit the buffer.
std::string hexadecimal(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

// The character device of a function: usb_f_hid names it after its minor, which configfs
// gives with the major.
std::string functionDevice(const fs::path& function) {
    std::ifstream numbers(function / "dev");
    unsigned major = 0;
    unsigned minor = 0;
    char colon = 0;
    // The attribute reads as major:minor, so "236:0" gives minor 0 and /dev/hidg0. A failed
    // extraction need not set errno, hence the explicit EIO.
    if (!(numbers >> major >> colon >> minor)) {
        errno = EIO;
        throwSystemError("read " + (function / "dev").string());
    }
    return "/dev/hidg" + std::to_string(minor);
}

} // namespace

// dummy_hcd's controllers are numbered from 0 on both sides; its host side names the HID device
// that it enumerates after itself.
UsbGadget::UsbGadget(int port, std::uint16_t vendorId, std::uint16_t productId,
                     std::vector<std::uint8_t> reportDescriptor)
    : gadget_("/sys/kernel/config/usb_gadget/fairezr" + std::to_string(port)),
      controller_("dummy_udc." + std::to_string(port)),
      hostPhys_("HID_PHYS=usb-dummy_hcd." + std::to_string(port) + "-") {
    // Parents come before children: making a folder in configfs is what makes the kernel fill it
    // with the attribute files written next.
    makeFolder(gadget_);
    writeAttribute(gadget_ / "idVendor", hexadecimal(vendorId));
    writeAttribute(gadget_ / "idProduct", hexadecimal(productId));
    writeAttribute(gadget_ / "bcdUSB", "0x0200");
    makeFolder(gadget_ / "strings/0x409");
    writeAttribute(gadget_ / "strings/0x409/manufacturer", "fairezr tests");
    writeAttribute(gadget_ / "strings/0x409/product", "fairezr test wheel sensor");
    makeFolder(configuration());
    writeAttribute(configuration() / "MaxPower", "100");
    makeFolder(function());
    writeAttribute(function() / "protocol", "0");
    writeAttribute(function() / "subclass", "0");
    writeAttribute(function() / "report_length", "1");
    writeAttribute(function() / "no_out_endpoint", "1"); // the sensor only sends
    writeAttribute(function() / "report_desc", reportDescriptor);
    std::error_code error;
    // The link is what adds the function to the configuration. It comes last because usb_f_hid
    // refuses attribute changes once the function is linked.
    fs::create_symlink(function(), configuration() / function().filename(), error);
    if (error) {
        throw std::system_error(error, "link the HID function into the configuration");
    }
}

// configfs objects go in the reverse order of their making.
UsbGadget::~UsbGadget() {
    if (plugged_) {
        try {
            unplug();
        } catch (const std::system_error&) {
            // The gadget is being removed: what remains of it goes with the folders below.
        }
    }
    std::error_code ignored;
    // The link goes first, since configfs does not remove a function that a configuration still
    // refers to.
    fs::remove(configuration() / function().filename(), ignored);
    for (const fs::path& folder : {configuration(), function(), gadget_ / "strings/0x409", gadget_}) {
        // Plain rmdir() is enough: the kernel drops the attribute files with their folder, and
        // they cannot be deleted one by one.
        rmdir(folder.c_str());
    }
}

void UsbGadget::plug() {
    // The flag is set straight after the bind, before the steps that can still throw, so that the
    // destructor unbinds even when opening the device fails.
    writeAttribute(gadget_ / "UDC", controller_);
    plugged_ = true;
    // The function's device is made as the gadget binds, so it exists now.
    functionDevice_ = functionDevice(function());
    // Non-blocking, so that a write on a busy endpoint returns EAGAIN and sendInput() keeps to its
    // deadline.
    function_ = open(functionDevice_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (function_ < 0) {
        throwSystemError("open " + functionDevice_);
    }
}

void UsbGadget::unplug() {
    if (function_ >= 0) {
        close(function_);
        function_ = -1;
    }
    // The kernel strips the newline and takes the empty name as an unbind. If the write throws,
    // plugged_ stays true.
    writeAttribute(gadget_ / "UDC", "\n");
    plugged_ = false;
}

std::optional<std::string> UsbGadget::hidrawFolder() const {
    std::error_code error;
    // With the error code, a missing class folder gives an empty iteration, hence no node.
    for (const auto& node : fs::directory_iterator("/sys/class/hidraw", error)) {
        std::ifstream uevent(node.path() / "device/uevent");
        for (std::string line; std::getline(uevent, line);) {
            // For port 0 the prefix is "HID_PHYS=usb-dummy_hcd.0-"; the closing dash keeps port 1
            // from matching a controller numbered 10.
            if (line.starts_with(hostPhys_)) {
                return node.path().string();
            }
        }
    }
    return std::nullopt;
}

// Once its /dev node exists, opening the hidraw node waits in the kernel until it is ready.
std::optional<std::string> UsbGadget::waitListed(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const std::optional<std::string> folder = hidrawFolder()) {
            const fs::path node = "/dev" / fs::path(*folder).filename();
            std::error_code error;
            if (fs::exists(node, error)) {
                return node.string();
            }
        }
        // Checked after the look, so even a zero time-out looks once.
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kListedPollPeriod);
    }
}

bool UsbGadget::waitUnlisted(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks at sysfs alone, unlike waitListed(), which also needs the /dev node.
    while (hidrawFolder()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kListedPollPeriod);
    }
    return true;
}

bool UsbGadget::sendInput(std::span<const std::uint8_t> report, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // While unplugged, function_ is -1, which poll() skips: the call waits out the time left
        // and returns 0, so the result is false.
        pollfd writable{function_, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The time left is worked out anew each round, so a signal does not extend the wait:
        // interrupted 20 ms into 50, the next poll gets at most 30. Past the deadline it is
        // clamped to 0, because a negative value would wait forever.
        const int ready = poll(&writable, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return false;
        }
        const ssize_t written = write(function_, report.data(), report.size());
        if (written == static_cast<ssize_t>(report.size())) {
            return true;
        }
        // A signal or an endpoint that filled up again goes back to poll(); a partial write or any
        // other error ends the attempt.
        if (written >= 0 || (errno != EINTR && errno != EAGAIN)) {
            return false;
        }
    }
}

std::optional<std::string> UsbGadget::inEndpoint(const std::string& attribute,
                                                 std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const std::optional<std::string> folder = hidrawFolder()) {
            // hidrawN/device is the HID device; its parent, the USB interface with the endpoints.
            std::error_code error;
            // canonical() follows the device link to its real folder, without which parent_path()
            // would just give back the hidraw folder. ep_81 is endpoint address 0x81: number 1,
            // with the top bit set for the IN direction.
            const fs::path interface = fs::canonical(fs::path(*folder) / "device", error).parent_path();
            std::ifstream value(interface / "ep_81" / attribute);
            std::string text;
            if (!error && std::getline(value, text)) {
                return text;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kListedPollPeriod);
    }
}

} // namespace hid_vm
