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

} // namespace sensor
