// The device table on its own: which listing is a new device instance, and what is kept of
// the devices that went.
#include "sensor/access/device_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sensor::testing {
namespace {

// Every device listed here has the same nonzero vendor ID, so a vendor ID of 0 read back later
// stands for a handle the table no longer knows.
HidDeviceInfo listed(std::string path, std::string instance) {
    return {
        .path = std::move(path), .instance = std::move(instance), .vendorId = 0x04D8, .productId = 0x0000};
}

// Two looks at the attached devices; handles are issued from 1 in the order of the listings.
TEST(DeviceTable, ADeviceIsTheSameWhileItsPathAndInstanceAre) {
    const struct {
        const char* name;
        std::vector<HidDeviceInfo> first;
        std::vector<HidDeviceInfo> second;
        std::vector<DeviceHandle> unplugged;
        std::vector<DeviceHandle> plugged;
    } cases[] = {
        {"listed again as it was", {listed("/dev/hidraw0", "a")}, {listed("/dev/hidraw0", "a")}, {}, {}},
        {"another instance at the same path",
         {listed("/dev/hidraw0", "a")},
         {listed("/dev/hidraw0", "b")},
         {1},
         {2}},
        {"no instance known, the path alone",
         {listed("/dev/hidraw0", "")},
         {listed("/dev/hidraw0", "")},
         {},
         {}},
        {"gone", {listed("/dev/hidraw0", "a")}, {}, {1}, {}},
        {"a new path",
         {listed("/dev/hidraw0", "a")},
         {listed("/dev/hidraw0", "a"), listed("/dev/hidraw1", "b")},
         {},
         {2}},
        {"a path listed twice counts as first listed",
         {listed("/dev/hidraw0", "a")},
         {listed("/dev/hidraw0", "a"), listed("/dev/hidraw0", "b")},
         {},
         {}},
        {"two went, one came in their place: unplugs in the order issued",
         {listed("/dev/hidraw1", "a"), listed("/dev/hidraw0", "b")},
         {listed("/dev/hidraw0", "c")},
         {1, 2},
         {3}},
    };
    // Each row gets a fresh table, so its handles start again at 1. In the last row hidraw1 gets 1
    // and hidraw0 gets 2; instance c then takes handle 3 although its path was in use before,
    // because the instance differs.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        DeviceTable table;
        table.update(row.first);
        const DeviceTable::Changes changes = table.update(row.second);
        EXPECT_EQ(changes.unplugged, row.unplugged);
        EXPECT_EQ(changes.plugged, row.plugged);
        for (const DeviceHandle gone : row.unplugged) {
            EXPECT_EQ(table.attachedPath(gone), std::nullopt);
            EXPECT_EQ(table.vendorId(gone), 0x04D8u) << "its IDs stay known";
        }
        // This also catches a table that would take the ignored entry of a path listed twice for a
        // new device on a later look.
        EXPECT_TRUE(table.update(row.second).empty()) << "a third look at the same devices changes nothing";
    }
}

TEST(DeviceTable, OnlyTheLastDevicesThatWentKeepTheirIds) {
    DeviceTable table;
    // One more than the table keeps, so exactly one device falls out. The loop runs once more than
    // that, as its first pass is a plug and not a replug: if 4 were kept, replugs would be 5,
    // handles 1 to 6 would be issued, 1 to 5 would have gone and 2 to 5 would still be known.
    const std::size_t replugs = DeviceTable::kGoneDevicesKept + 1;
    for (std::size_t i = 0; i <= replugs; ++i) {
        table.update({listed("/dev/hidraw0", std::to_string(i))});
    }
    // Handles 1 to `replugs` went, one new instance each time; the last one is attached.
    EXPECT_EQ(table.vendorId(1), 0u) << "the earliest is forgotten";
    EXPECT_EQ(table.vendorId(2), 0x04D8u);
    EXPECT_EQ(table.vendorId(static_cast<DeviceHandle>(replugs)), 0x04D8u);
    EXPECT_EQ(table.attachedPath(static_cast<DeviceHandle>(replugs + 1)), "/dev/hidraw0");
}

} // namespace
} // namespace sensor::testing
