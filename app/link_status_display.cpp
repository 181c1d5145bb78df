/*
 * Either paints a status at once or parks it in a single-shot timer; the last status painted and
 * the time since the unplug decide which.
 */
#include "app/link_status_display.h"

LinkStatusDisplay::LinkStatusDisplay(std::function<void(sensor::LinkStatus)> painter)
    : paint_(std::move(painter)) {
    held_.setSingleShot(true);
    connect(&held_, &QTimer::timeout, this, [this] { paint(heldStatus_); });
}

void LinkStatusDisplay::show(sensor::LinkStatus status) {
    if (status == sensor::LinkStatus::Connected && painted_ == sensor::LinkStatus::Disconnected) {
        // Connected arriving 300 ms after the unplug was painted waits 700 ms more; from 1000 ms
        // on it is painted at once.
        const auto left = kUnplugShownFor - std::chrono::milliseconds(sinceUnplug_.elapsed());
        if (left.count() > 0) {
            heldStatus_ = status;
            held_.start(left);
            return;
        }
    }
    // Otherwise a held Connected could fire later and paint over this newer status.
    held_.stop();
    paint(status);
}

void LinkStatusDisplay::paint(sensor::LinkStatus status) {
    paint_(status);
    if (status == sensor::LinkStatus::Disconnected && painted_ != status) {
        sinceUnplug_.start();
    }
    painted_ = status;
}
