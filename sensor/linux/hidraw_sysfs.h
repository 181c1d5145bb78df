#pragma once

#include "sensor/access/hid_backend.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sensor {

// The sysfs file that holds the report descriptor of the hidraw node at `devicePath`
// (/dev/hidrawN), or nothing when the path does not name a hidraw node: only the node's
// name, hidraw and digits, goes into the file's path.
std::optional<std::string> hidrawReportDescriptorFile(const std::string& devicePath);

// The report descriptor of the hidraw node at `devicePath`, read from sysfs, or the reason it
// cannot be.
fairezr::Result<std::vector<std::uint8_t>> readHidrawReportDescriptor(const std::string& devicePath);

// The hidraw nodes of the HID devices attached now on the buses hidapi lists (USB, Bluetooth,
// I2C, SPI), from the node folders of sysfs' hidraw class, in the order of their numbers. A
// device that goes while it is being looked at is left out. Each instance is the node's device
// number and the name of its HID device, which the kernel numbers anew for every device it adds
// ("243:3 0003:04D8:0000.000A"): a device put back on the same node is another instance.
std::vector<HidDeviceInfo> listHidrawNodes(const std::filesystem::path& hidrawClass = "/sys/class/hidraw");

} // namespace sensor
