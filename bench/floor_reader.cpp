/*
 * Carries distances from a reading thread to a label without a lock: the decoder is used by the
 * reader thread alone, and each finished distance crosses over inside a posted event.
 */
#include "bench/floor_reader.h"

#include "sensor/hid_access.h"

#include <array>
#include <cerrno>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <unistd.h>

namespace {

const QEvent::Type kDistanceEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class DistanceEvent final : public QEvent {
public:
    explicit DistanceEvent(std::int32_t distance) : QEvent(kDistanceEvent), distance(distance) {}
    const std::int32_t distance;
};

} // namespace

void FloorReader::start(int node, int reports) {
    // A std::thread that is still joinable must not be assigned to, as that ends the program, so a
    // former run is waited for first.
    join();
    reader_ = std::thread(&FloorReader::read, this, node, reports);
}

void FloorReader::join() {
    if (reader_.joinable()) {
        reader_.join();
    }
}

void FloorReader::read(int node, int reports) {
    std::array<std::uint8_t, sensor::kMaxInputReportSize> report{};
    for (int received = 0; received < reports;) {
        const ssize_t size = ::read(node, report.data(), report.size());
        if (size < 0 && errno == EINTR) {
            continue;
        }
        // The data byte is at index 1, so a shorter report cannot be decoded; end of file and
        // errors other than EINTR stop here too.
        if (size < 2) {
            break;
        }
        ++received;
        if (const std::optional<std::int32_t> distance = decoder_.decode(report[1])) {
            QCoreApplication::postEvent(this, new DistanceEvent(*distance));
        }
    }
    close(node);
}

void FloorReader::customEvent(QEvent* event) {
    if (event->type() == kDistanceEvent) {
        label_.setText(QString::number(static_cast<const DistanceEvent*>(event)->distance));
    }
}
