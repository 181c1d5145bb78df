/*
 * Finds hidraw nodes and describes their devices from sysfs alone, without opening a node. Listing
 * walks the class folder, takes the IDs from each device's uevent, filters by bus and returns the
 * nodes in numeric order. Descriptor lookup goes the other way, from a /dev path to a file in
 * sysfs. Both accept a name only through nodeNumber(), so they agree on what a hidraw node is.
 */
#include "sensor/linux/hidraw_sysfs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace sensor {

namespace {

constexpr std::string_view kDeviceFolder = "/dev/";

// Whether a node's name is hidraw and digits; its number then.
std::optional<unsigned> nodeNumber(std::string_view name) {
    constexpr std::string_view prefix = "hidraw";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) {
        return std::nullopt;
    }
    unsigned number = 0;
    const char* const end = name.data() + name.size();
    const auto [stop, failure] = std::from_chars(name.data() + prefix.size(), end, number);
    // Stopping short of the end means something follows the digits, as in hidraw3x. A number too
    // large for unsigned is refused too, through `failure`.
    if (failure != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

// The node's folder in sysfs, when the path names a hidraw node.
std::optional<std::string> sysfsFolder(const std::string& devicePath) {
    const std::string_view path = devicePath;
    // Since nodeNumber() sees all that follows /dev/, no further slash can get through, and the
    // name can be appended to the sysfs folder as it stands.
    if (!path.starts_with(kDeviceFolder) || !nodeNumber(path.substr(kDeviceFolder.size()))) {
        return std::nullopt;
    }
    return "/sys/class/hidraw/" + std::string(path.substr(kDeviceFolder.size()));
}

struct HidId {
    unsigned bus = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// One hexadecimal field of a HID_ID value, and the colon after it unless it is the last.
bool readHexField(const char*& position, const char* end, unsigned& value, bool last) {
    const auto [stop, failure] = std::from_chars(position, end, value, 16);
    // An empty field fails here, as from_chars() needs at least one digit.
    if (failure != std::errc{}) {
        return false;
    }
    if (last) {
        return stop == end;
    }
    if (stop == end || *stop != ':') {
        return false;
    }
    // Moves the caller's position past the colon, so that the next call starts on the next field.
    position = stop + 1;
    return true;
}

// The bus, vendor and product of the uevent's HID_ID line ("HID_ID=0003:000004D8:00000000").
std::optional<HidId> hidIdOf(const std::filesystem::path& uevent) {
    constexpr std::string_view key = "HID_ID=";
    std::ifstream file(uevent);
    for (std::string line; std::getline(file, line);) {
        if (!line.starts_with(key)) {
            continue;
        }
        const char* position = line.data() + key.size();
        const char* const end = line.data() + line.size();
        unsigned bus = 0;
        unsigned vendor = 0;
        unsigned product = 0;
        // The fields must be read in this order, as each call moves `position` for the next.
        // Vendor and product are written with eight digits, so they are checked before being
        // narrowed: 000004D8 gives 0x04D8, while 00010000 is refused rather than cut to 0.
        if (!readHexField(position, end, bus, false) || !readHexField(position, end, vendor, false) ||
            !readHexField(position, end, product, true) || vendor > 0xFFFF || product > 0xFFFF) {
            return std::nullopt;
        }
        return HidId{bus, static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product)};
    }
    return std::nullopt;
}

// BUS_USB, BUS_BLUETOOTH, BUS_I2C and BUS_SPI of <linux/input.h>.
const std::set<unsigned> listedBuses = {0x03, 0x05, 0x18, 0x1C};

} // namespace

std::optional<std::string> hidrawReportDescriptorFile(const std::string& devicePath) {
    const std::optional<std::string> folder = sysfsFolder(devicePath);
    if (!folder) {
        return std::nullopt;
    }
    return *folder + "/device/report_descriptor";
}

fairezr::Result<std::vector<std::uint8_t>> readHidrawReportDescriptor(const std::string& devicePath) {
    const std::optional<std::string> file = hidrawReportDescriptorFile(devicePath);
    if (!file) {
        return fairezr::Failure<>{"not a hidraw node"};
    }
    std::ifstream stream(*file, std::ios::binary);
    if (!stream) {
        return fairezr::Failure<>{*file + ": " + std::generic_category().message(errno)};
    }
    std::vector<std::uint8_t> descriptor{std::istreambuf_iterator<char>(stream),
                                         std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        return fairezr::Failure<>{*file + ": read error"};
    }
    return descriptor;
}

std::vector<HidDeviceInfo> listHidrawNodes(const std::filesystem::path& hidrawClass) {
    std::vector<std::pair<unsigned, HidDeviceInfo>> numbered;
    std::error_code error;
    // If the folder cannot be opened, `error` is set and the iterator equals the end, so the list
    // comes back empty.
    for (const auto& entry : std::filesystem::directory_iterator(hidrawClass, error)) {
        const std::string name = entry.path().filename().string();
        const std::optional<unsigned> number = nodeNumber(name);
        if (!number) {
            continue;
        }
        const std::optional<HidId> id = hidIdOf(entry.path() / "device" / "uevent");
        // A node without a readable HID_ID is left out, as is one on a bus outside the set, such
        // as a virtual device.
        if (!id || !listedBuses.contains(id->bus)) {
            continue;
        }
        std::ifstream numberFile(entry.path() / "dev");
        std::string deviceNumber;
        std::error_code linkError;
        const std::filesystem::path hidDevice =
            std::filesystem::read_symlink(entry.path() / "device", linkError);
        // A node can vanish during the walk. It is then skipped, as without both its number and
        // its link no instance can be formed.
        if (!std::getline(numberFile, deviceNumber) || linkError) {
            continue;
        }
        // The instance joins both parts with a space, for example "240:3 0003:04D8:0000.000A". A
        // device that later takes over the same path therefore differs in its instance.
        numbered.emplace_back(*number,
                              HidDeviceInfo{.path = std::string(kDeviceFolder) + name,
                                            .instance = deviceNumber + " " + hidDevice.filename().string(),
                                            .vendorId = id->vendorId,
                                            .productId = id->productId});
    }
    // Directory order is unspecified, and sorting by name would put hidraw10 before hidraw2, so
    // the parsed number is the key.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HidDeviceInfo> devices;
    devices.reserve(numbered.size());
    for (auto& [number, device] : numbered) {
        devices.push_back(std::move(device));
    }
    return devices;
}

} // namespace sensor
