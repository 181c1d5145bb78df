/*
 * Turns bare posted events into label texts: post() queues them from any thread, and customEvent()
 * counts them since the last startRun().
 */
#include "bench/floor_receiver.h"

#include "bench/frame_stream.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace {

const QEvent::Type kBareEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

FloorReceiver::FloorReceiver(QLabel& label) : label_(label) {}

void FloorReceiver::startRun(int firstDistance) {
    firstDistance_ = firstDistance;
    handled_ = 0;
}

void FloorReceiver::post() {
    QCoreApplication::postEvent(this, new QEvent(kBareEvent));
}

void FloorReceiver::customEvent(QEvent* event) {
    if (event->type() != kBareEvent) {
        return;
    }
    ++handled_;
    if (handled_ % bench::kBytesPerFrame == 0) {
        // From 10000, the 6th event shows 10000 + 6 / 6 - 1 = 10000, the 12th 10001.
        label_.setText(QString::number(firstDistance_ + handled_ / bench::kBytesPerFrame - 1));
    }
}
