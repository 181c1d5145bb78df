/*
 * Checks that report IDs are looked for by walking a HID descriptor item by item, so that 0x85
 * counts only where an item starts.
 */
#include "sensor/access/report_descriptor.h"
#include "tests/support/report_descriptors.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace sensor {
namespace {

TEST(ReportDescriptor, ReportIdsAreFoundAsItemsNotAsBytes) {
    // The low two bits of a short item's prefix give its data length: 0x26 takes two bytes, here
    // 0x85 0x00, and 0x27 takes four. 0xFE starts a long item, whose second byte is the length: FE
    // 02 10 85 01 holds 85 01 as data.
    const struct {
        const char* name;
        std::vector<std::uint8_t> descriptor;
        // False also for a descriptor that ends before the ID itself.
        bool declaresReportIds;
    } cases[] = {
        {"vendor report without ID", test_support::kDescriptorWithoutReportId, false},
        {"vendor report with ID 1", test_support::kDescriptorWithReportId1, true},
        {"mouse with report ID after nested collections",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29,
          0x03, 0x15, 0x00, 0x25, 0x01, 0x85, 0x02, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0xC0, 0xC0},
         true},
        {"0x85 only as the data of other items",
         {0x06, 0x85, 0xFF, 0x09, 0x85, 0xA1, 0x01, 0x15, 0x00, 0x26, 0x85,
          0x00, 0x75, 0x08, 0x95, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0},
         false},
        {"0x85 inside a four-byte item", {0x27, 0x85, 0x85, 0x85, 0x85, 0xC0}, false},
        {"0x85 inside a long item", {0xFE, 0x02, 0x10, 0x85, 0x01, 0xC0}, false},
        {"report ID after a long item", {0xFE, 0x01, 0x10, 0xAA, 0x85, 0x01}, true},
        {"report ID item cut off at the end", {0x06, 0x00, 0xFF, 0x85}, false},
        {"long item cut off at the end", {0xFE}, false},
        {"empty", {}, false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(reportDescriptorDeclaresReportIds(row.descriptor), row.declaresReportIds) << row.name;
    }
}

} // namespace
} // namespace sensor
