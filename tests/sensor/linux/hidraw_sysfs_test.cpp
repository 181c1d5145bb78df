// The hidraw nodes as sysfs shows them: a class folder made in a temporary folder stands in for
// /sys/class/hidraw.
#include "sensor/linux/hidraw_sysfs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace sensor::testing {
namespace {

// The whole path has to be /dev/hidraw followed by digits and nothing else before a file name
// comes back. The row with ../ shows the reason: copied as it stands, it would name a file outside
// the class folder.
TEST(HidrawSysfs, OnlyAHidrawNodeNameGoesIntoTheSysfsPath) {
    const struct {
        const char* devicePath;
        std::optional<std::string> file;
    } cases[] = {
        {"/dev/hidraw0", "/sys/class/hidraw/hidraw0/device/report_descriptor"},
        {"/dev/hidraw12", "/sys/class/hidraw/hidraw12/device/report_descriptor"},
        {"/dev/hidraw", std::nullopt},
        {"/dev/hidraw1x", std::nullopt},
        {"/dev/hidraw1/../../../etc/passwd", std::nullopt},
        {"/dev/hidraw/1", std::nullopt},
        {"/tmp/dev/hidraw1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : cases) {
        // The rows share this one check, so the path is printed to tell which row failed.
        EXPECT_EQ(hidrawReportDescriptorFile(row.devicePath), row.file) << row.devicePath;
    }
}

// This reads the real /sys rather than a temporary folder, so it counts on the machine having no
// node numbered 4242.
TEST(HidrawSysfs, AMissingNodeHasNoDescriptorAndSaysWhichFile) {
    const fairezr::Result<std::vector<std::uint8_t>> descriptor =
        readHidrawReportDescriptor("/dev/hidraw4242");
    ASSERT_FALSE(descriptor.ok());
    // Only the file name is required in the reason; the words around it can change without
    // breaking the test.
    EXPECT_NE(descriptor.failure().reason.find("/sys/class/hidraw/hidraw4242/device/report_descriptor"),
              std::string::npos)
        << descriptor.failure().reason;
}

// A hidraw class folder as sysfs shows it, in a temporary folder: each node folder has its
// device number in `dev` and a `device` link to its HID device, whose uevent gives HID_ID.
class HidrawClassFolder {
public:
    // The process id in the name keeps test programs that run at the same time apart. Two of these
    // objects alive in one process would share the folder, and each would clear the other's.
    HidrawClassFolder()
        : root_(std::filesystem::temp_directory_path() / ("fairezr-hidraw-" + std::to_string(getpid()))) {
        // An earlier run with the same process id may have been killed before its destructor ran,
        // and its nodes would turn up in the list.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(classFolder());
    }
    ~HidrawClassFolder() { std::filesystem::remove_all(root_); }
    // A copy would hold the same root_, and whichever went first would delete the folder under the
    // other.
    HidrawClassFolder(const HidrawClassFolder&) = delete;
    HidrawClassFolder& operator=(const HidrawClassFolder&) = delete;

    std::filesystem::path classFolder() const { return root_ / "class/hidraw"; }

    // A node folder; each part left empty is missing, as when the device goes while the list
    // is made.
    void addNode(const std::string& node, const std::string& deviceNumber, const std::string& hidDevice,
                 const std::string& uevent) const {
        const std::filesystem::path folder = classFolder() / node;
        std::filesystem::create_directories(folder);
        // The unnamed stream is closed at the end of its statement, so the text is in the file
        // before anything lists the folder.
        if (!deviceNumber.empty()) {
            std::ofstream(folder / "dev") << deviceNumber << "\n";
        }
        // Without a HID device there is no link and nowhere to put a uevent, so the uevent
        // argument is ignored then.
        if (!hidDevice.empty()) {
            // The device folder lies outside the class folder, so only nodes appear there. Its
            // name is the second half of the expected instance.
            const std::filesystem::path device = root_ / "devices" / hidDevice;
            std::filesystem::create_directories(device);
            if (!uevent.empty()) {
                // HID_ID stands between two other lines, so the reader has to look for it and
                // can't just take the first line.
                std::ofstream(device / "uevent") << "DRIVER=hid-generic\n" << uevent << "\nHID_NAME=test\n";
            }
            // This throws when the link exists already, so a node with a device can be added only
            // once per object.
            std::filesystem::create_directory_symlink(device, folder / "device");
        }
    }

private:
    std::filesystem::path root_;
};

struct ListedNode {
    std::string path;
    // The text of `dev`, a space and the name of the linked device folder, as in "243:1
    // 0018:04F3:3282.0001".
    std::string instance;
    std::uint16_t vendorId;
    std::uint16_t productId;
    bool operator==(const ListedNode&) const = default;
};

std::vector<ListedNode> listed(const std::filesystem::path& classFolder) {
    std::vector<ListedNode> nodes;
    for (const HidDeviceInfo& device : listHidrawNodes(classFolder)) {
        nodes.push_back({device.path, device.instance, device.vendorId, device.productId});
    }
    return nodes;
}

// Three of the twelve nodes are expected. hidraw2 is complete but on bus 0006, hidraw4 to hidraw6
// each lack a part, and the last two have no proper node name. The HID_ID of hidraw7 has two
// fields instead of three, the vendor 100004D8 of hidraw8 doesn't fit in 16 bits, and that of
// hidraw9 has a character too many.
TEST(HidrawSysfs, ListsTheWholeNodesOfTheListedBusesInTheOrderOfTheirNumbers) {
    const HidrawClassFolder sysfs;
    const struct {
        const char* node;
        const char* deviceNumber;
        const char* hidDevice;
        const char* uevent;
    } nodes[] = {
        {"hidraw10", "243:10", "0003:04D8:0000.000C", "HID_ID=0003:000004D8:00000000"}, // USB
        {"hidraw3", "243:3", "0005:046D:B01A.0003", "HID_ID=0005:0000046D:0000B01A"},   // Bluetooth
        {"hidraw1", "243:1", "0018:04F3:3282.0001", "HID_ID=0018:000004F3:00003282"},   // I2C
        {"hidraw2", "243:2", "0006:1234:5678.0002", "HID_ID=0006:00001234:00005678"},   // virtual
        {"hidraw4", "243:4", "", ""},                                                   // its device has gone
        {"hidraw5", "", "0003:04D8:0000.0005", "HID_ID=0003:000004D8:00000000"},        // its number too
        {"hidraw6", "243:6", "0003:04D8:0000.0006", ""},                                // no uevent any more
        {"hidraw7", "243:7", "0003:04D8:0000.0007", "HID_ID=0003:000004D8"},
        {"hidraw8", "243:8", "0003:04D8:0000.0008", "HID_ID=0003:100004D8:00000000"},
        {"hidraw9", "243:9", "0003:04D8:0000.0009", "HID_ID=0003:000004D8:00000000x"},
        {"hidraw", "243:11", "0003:04D8:0000.000A", "HID_ID=0003:000004D8:00000000"},
        {"hidraw1x", "243:12", "0003:04D8:0000.000B", "HID_ID=0003:000004D8:00000000"},
    };
    for (const auto& node : nodes) {
        sysfs.addNode(node.node, node.deviceNumber, node.hidDevice, node.uevent);
    }
    // The order is by number: sorted as text, hidraw10 would come before hidraw3. The nodes were
    // added as 10, 3, 1, so the order of their making doesn't give this result either.
    EXPECT_EQ(listed(sysfs.classFolder()),
              (std::vector<ListedNode>{{"/dev/hidraw1", "243:1 0018:04F3:3282.0001", 0x04F3, 0x3282},
                                       {"/dev/hidraw3", "243:3 0005:046D:B01A.0003", 0x046D, 0xB01A},
                                       {"/dev/hidraw10", "243:10 0003:04D8:0000.000C", 0x04D8, 0x0000}}));
}

// A class folder that doesn't exist counts as an empty list, neither an exception nor an error.
TEST(HidrawSysfs, NoHidrawClassFolderListsNoNode) {
    EXPECT_TRUE(listHidrawNodes("/nonexistent/class/hidraw").empty());
}

} // namespace
} // namespace sensor::testing
