/*
 * Maps a hidraw node's path to its folder in sysfs and reads facts about the device from there,
 * without opening the node itself. The public functions all depend on sysfsFolder(), directly or
 * through hidrawReportDescriptorFile(), so a path of another form yields nothing before any file
 * is touched.
 */
#include "sensor/hidapi/hidraw_sysfs.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace sensor {

namespace {

constexpr std::string_view kNodePrefix = "/dev/hidraw";

// The node's folder in sysfs, when the path names a hidraw node.
std::optional<std::string> sysfsFolder(const std::string& devicePath) {
    const std::string_view path = devicePath;
    if (!path.starts_with(kNodePrefix)) {
        return std::nullopt;
    }
    const std::string_view number = path.substr(kNodePrefix.size());
    // all_of() is true for an empty range, so a bare /dev/hidraw needs its own test. Allowing
    // digits alone also keeps slashes and dots out of the sysfs path: /dev/hidraw3 passes,
    // /dev/hidraw3/.. does not.
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return "/sys/class/hidraw/hidraw" + std::string(number);
}

} // namespace

std::optional<std::string> hidrawReportDescriptorFile(const std::string& devicePath) {
    const std::optional<std::string> folder = sysfsFolder(devicePath);
    if (!folder) {
        return std::nullopt;
    }
    return *folder + "/device/report_descriptor";
}

std::optional<std::vector<std::uint8_t>> readHidrawReportDescriptor(const std::string& devicePath,
                                                                    std::string& error) {
    const std::optional<std::string> file = hidrawReportDescriptorFile(devicePath);
    if (!file) {
        error = "not a hidraw node";
        return std::nullopt;
    }
    std::ifstream stream(*file, std::ios::binary);
    if (!stream) {
        error = *file + ": " + std::generic_category().message(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> descriptor{std::istreambuf_iterator<char>(stream),
                                         std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        error = *file + ": read error";
        return std::nullopt;
    }
    return descriptor;
}

std::optional<std::string> hidrawInstance(const std::string& devicePath) {
    const std::optional<std::string> folder = sysfsFolder(devicePath);
    if (!folder) {
        return std::nullopt;
    }
    std::ifstream numberFile(*folder + "/dev");
    std::string deviceNumber;
    std::error_code error;
    // Reads the link without following it: the last component of its target is the HID device's
    // name.
    const std::filesystem::path hidDevice = std::filesystem::read_symlink(*folder + "/device", error);
    // A missing dev file is noticed here, since getline() fails on a stream that did not open.
    // Half an instance is never returned.
    if (!std::getline(numberFile, deviceNumber) || error) {
        return std::nullopt;
    }
    return deviceNumber + " " + hidDevice.filename().string();
}

} // namespace sensor
