#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hid_vm {

// A USB HID device made with the guest kernel's own gadget stack: one HID function (usb_f_hid)
// of a configfs gadget (libcomposite) on the USB device controller of dummy_hcd, whose host
// side the kernel enumerates like any USB device, so that usbhid and hid-generic bind it and
// make its hidraw node. Reports written to the function's /dev/hidgN go to the host through a
// real interrupt-in endpoint: bInterval 4 at high speed, one report every millisecond at most.
//
// Plugging binds the gadget to its port's controller, unplugging unbinds it. The guest has two
// ports (dummy_hcd's num=2), each a device controller with a host controller of its own: one
// gadget per port at a time. Used from the test's thread, except sendInput().
class UsbGadget {
public:
    // Makes the gadget for `port` (0 or 1) in configfs, not plugged in yet. Throws
    // std::system_error.
    UsbGadget(int port, std::uint16_t vendorId, std::uint16_t productId,
              std::vector<std::uint8_t> reportDescriptor);
    // Unplugs it and removes it from configfs.
    ~UsbGadget();
    UsbGadget(const UsbGadget&) = delete;
    UsbGadget& operator=(const UsbGadget&) = delete;

    // Both throw std::system_error. Unplug only while no sendInput() runs.
    void plug();
    void unplug();

    // The hidraw node of the device on the host side, once the kernel made it, by the deadline.
    std::optional<std::string> waitListed(std::chrono::milliseconds timeout) const;
    // Whether the host side has no hidraw node of the device left, by the deadline.
    bool waitUnlisted(std::chrono::milliseconds timeout) const;

    // Queues one input report on the interrupt-in endpoint once the host has taken the one
    // before, waiting up to the time-out for that. False when the time-out passed or the gadget
    // is unplugged. Any one thread.
    bool sendInput(std::span<const std::uint8_t> report,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // An attribute of the interrupt-in endpoint as the host side sees it in sysfs ("interval",
    // "type", "direction"), or nothing when it is not there by the deadline. The USB core makes
    // the endpoint's entry once the interface's drivers have bound: after the hidraw node.
    std::optional<std::string> inEndpoint(const std::string& attribute,
                                          std::chrono::milliseconds timeout) const;

private:
    std::optional<std::string> hidrawFolder() const;
    std::filesystem::path function() const { return gadget_ / "functions/hid.sensor"; }
    std::filesystem::path configuration() const { return gadget_ / "configs/c.1"; }

    const std::filesystem::path gadget_; // its folder in configfs
    const std::string controller_;       // the port's device controller
    const std::string hostPhys_;         // how the HID device on the port's host side begins its HID_PHYS
    std::string functionDevice_;         // /dev/hidgN of the function
    int function_ = -1;                  // that device, open while plugged
    bool plugged_ = false;
};

} // namespace hid_vm
