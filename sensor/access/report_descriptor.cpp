#include "sensor/access/report_descriptor.h"

#include <cstddef>

namespace sensor {

namespace {

constexpr std::uint8_t kLongItemPrefix = 0xFE;
// Tag 8, type global, with any data size: the Report ID item (0x85 with its one-byte ID).
constexpr std::uint8_t kReportIdItemMask = 0xFC;
constexpr std::uint8_t kReportIdItem = 0x84;

// The number of data bytes of a short item, from the size code in its prefix's low bits.
std::size_t shortItemDataSize(std::uint8_t prefix) {
    const std::size_t sizeCode = prefix & 0x03;
    return sizeCode == 3 ? 4 : sizeCode;
}

} // namespace

// Walks the items one by one, so that a byte 0x85 inside another item's data does not count.
bool reportDescriptorDeclaresReportIds(std::span<const std::uint8_t> descriptor) {
    std::size_t position = 0;
    while (position < descriptor.size()) {
        const std::uint8_t prefix = descriptor[position];
        std::size_t itemSize = 0;
        if (prefix == kLongItemPrefix) {
            // Prefix, data size, long item tag, then the data.
            if (position + 1 >= descriptor.size()) {
                return false;
            }
            itemSize = 3 + descriptor[position + 1];
        } else {
            itemSize = 1 + shortItemDataSize(prefix);
        }
        if (position + itemSize > descriptor.size()) {
            return false;
        }
        if (prefix != kLongItemPrefix && (prefix & kReportIdItemMask) == kReportIdItem) {
            return true;
        }
        position += itemSize;
    }
    return false;
}

} // namespace sensor
