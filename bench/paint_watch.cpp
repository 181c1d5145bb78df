/*
 * Timestamps a label's paints through a Qt event filter and turns the number shown into a frame
 * index.
 */
#include "bench/paint_watch.h"

#include <QEvent>
#include <QLabel>

PaintWatch::PaintWatch(QLabel& label, int firstDistance, int frameCount,
                       std::function<void()> lastFramePainted)
    : label_(label), firstDistance_(firstDistance), frameCount_(frameCount),
      lastFramePainted_(std::move(lastFramePainted)) {
    paints_.reserve(static_cast<std::size_t>(frameCount));
    label_.installEventFilter(this);
}

PaintWatch::~PaintWatch() {
    label_.removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &label_ && event->type() == QEvent::Paint) {
        // Read before the label handles the event, so it marks the paint's start.
        const auto at = std::chrono::steady_clock::now();
        bool isNumber = false;
        // From firstDistance_ 100 with 50 frames, "149" gives frame 49, the last, and "150" is
        // left out.
        const int frame = label_.text().toInt(&isNumber) - firstDistance_;
        if (isNumber && frame >= 0 && frame < frameCount_) {
            paints_.push_back({at, frame});
            if (frame == frameCount_ - 1 && lastFramePainted_) {
                lastFramePainted_();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
