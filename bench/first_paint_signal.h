#pragma once

#include <QObject>

class QWidget;

// The signal of a probe's first paint. The window's own widget may get no paint event at all
// (its children can cover it), so the first paint event of any widget in the window counts:
// once the paint that it belongs to is done and flushed, that is once control is back in the
// event loop, one byte goes to the benchmark's signal pipe and the event loop ends at once
// (QCoreApplication::exit, which asks no close question). The pipe's number comes from the
// environment (kSignalFdVariable).
class FirstPaintSignal final : public QObject {
public:
    // Exits the process with 2 when the environment names no pipe: the probe is only ever
    // started by the benchmark.
    FirstPaintSignal();

    // Watches the paints of `window` and its widgets; once the QApplication exists.
    void watch(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void signalFirstPaint();

    int signalFd_ = -1;
    const QWidget* window_ = nullptr;
    bool painted_ = false;
};
