#pragma once

#include "sensor/device_event_hook.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Shows the link status through `paint`, holding an unplug on screen for kUnplugShownFor when
// the sensor is plugged in again at once, or another sensor takes over: the window handles the
// events of both in one go and would only ever paint the second, so that the navigator would see
// a square that stays green while the count jumps. Every other change shows at once.
class LinkStatusDisplay final : public QObject {
public:
    static constexpr std::chrono::milliseconds kUnplugShownFor{1000};

    explicit LinkStatusDisplay(std::function<void(sensor::LinkStatus)> painter);

    void show(sensor::LinkStatus status);

private:
    void paint(sensor::LinkStatus status);

    const std::function<void(sensor::LinkStatus)> paint_;
    std::optional<sensor::LinkStatus> painted_;
    QElapsedTimer sinceUnplug_;
    QTimer held_;
    sensor::LinkStatus heldStatus_ = sensor::LinkStatus::Connected;
};
