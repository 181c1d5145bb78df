#include "app/repaint_rate_limiter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

RepaintRateLimiter::RepaintRateLimiter(QWidget* window, int minimumIntervalMilliseconds)
    : QObject(window), window_(window), interval_(minimumIntervalMilliseconds) {
    deferred_.setSingleShot(true);
    connect(&deferred_, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    window->installEventFilter(this);
}

// Qt paints a window's dirty regions when the window gets an update request; one that comes
// within the interval is held back and sent again when the interval is over.
bool RepaintRateLimiter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest) {
        return false;
    }
    if (sinceLastRepaint_.isValid() && sinceLastRepaint_.elapsed() < interval_) {
        if (!deferred_.isActive()) {
            deferred_.start(int(interval_ - sinceLastRepaint_.elapsed()));
        }
        return true;
    }
    sinceLastRepaint_.start();
    return false;
}
