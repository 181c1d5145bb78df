#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// The main window's cap: at most a hundred repaints a second, more than a screen shows and far
// fewer than the sensor's frames.
inline constexpr int kWindowRepaintIntervalMilliseconds = 10;

// Caps how often a window repaints. The live distance can change a thousand times a second,
// far faster than a screen shows; without a cap every frame of the sensor would be painted.
// Changes are never lost: a repaint that comes too soon is only put off, and then draws
// everything that changed in between.
class RepaintRateLimiter final : public QObject {
public:
    // `window` is a top-level widget; the limiter is its child.
    RepaintRateLimiter(QWidget* window, int minimumIntervalMilliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    int interval_;
    QElapsedTimer sinceLastRepaint_;
    QTimer deferred_;
};
