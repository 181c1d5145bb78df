#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace hid_vm {

// What a virtual HID device shows the kernel when it is plugged in.
struct UhidIdentity {
    std::string name;
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
    std::vector<std::uint8_t> reportDescriptor;
};

// A HID device made in the kernel through /dev/uhid, which the test plugs in, feeds with
// input reports and pulls out. The kernel's requests (open, close, get and set report) are
// served on a thread of its own from construction to destruction, so that the thread count
// of the process stays the same while the device comes and goes.
//
// The kernel's start request comes before the hidraw node exists, and input reports sent
// before the node is opened are dropped: waitListed() and waitOpened() tell when the device
// can be enumerated and when its reports will be delivered.
class UhidDevice {
public:
    // Opens /dev/uhid; the device is not plugged in yet. Throws std::system_error.
    explicit UhidDevice(UhidIdentity identity);
    ~UhidDevice();

    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Plugs the device in (again) and pulls it out; both throw std::system_error.
    void plug();
    void unplug();

    // Unbinds the device from its HID driver and binds it again at once, as a user's
    // `echo NAME > unbind; echo NAME > bind` does: the kernel removes the hidraw node and makes
    // it again, under the same name and number, for the same HID device. Throws
    // std::system_error.
    void rebindDriver();

    // Whether the device's hidraw node exists (in sysfs and in /dev), by the deadline.
    bool waitListed(std::chrono::milliseconds timeout);
    // Whether its hidraw node is open, by the deadline.
    bool waitOpened(std::chrono::milliseconds timeout);
    // Its hidraw node (/dev/hidrawN) while that exists, in sysfs and in /dev.
    std::optional<std::string> node() const;

    // Sends one input report, report ID first when the descriptor has one. Any thread; returns
    // false when the kernel refuses it, as it does once the device is pulled out.
    bool sendInput(std::span<const std::uint8_t> report);

private:
    void serveKernelRequests();
    void handleKernelEvent();

    UhidIdentity identity_;
    std::string phys_; // unique to this object: tells its hidraw node apart in sysfs
    int uhid_ = -1;
    int stopEvent_ = -1;
    bool plugged_ = false; // touched by the test's thread only

    // Guards the flag below, which the request thread sets from the kernel's events.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool opened_ = false;

    std::thread requests_;
};

} // namespace hid_vm
