#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sensor {

// The sysfs file that holds the report descriptor of the hidraw node at `devicePath`
// (/dev/hidrawN), or nothing when the path does not name a hidraw node: only the node's
// name, hidraw and digits, goes into the file's path.
std::optional<std::string> hidrawReportDescriptorFile(const std::string& devicePath);

// The report descriptor of the hidraw node at `devicePath`, read from sysfs, or nothing with
// the reason in `error`.
std::optional<std::vector<std::uint8_t>> readHidrawReportDescriptor(const std::string& devicePath,
                                                                    std::string& error);

// What tells the device now behind the hidraw node at `devicePath` apart from any earlier one
// there: the node's device number and the name of its HID device, which the kernel numbers
// anew for every device it adds (0003:04D8:0000.000A). Nothing when the node is not there.
std::optional<std::string> hidrawInstance(const std::string& devicePath);

} // namespace sensor
