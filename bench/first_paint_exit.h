#pragma once

#include <QObject>

class QWidget;

// A start-up probe's first paint, for the benchmark that times it from the outside. As the paint
// begins, one byte goes to the benchmark's pipe (its number in kPaintBeganFdVariable): the X
// server's damages of the window before it came from elsewhere, from a window manager moving the
// window's bits. Once the paint is done and flushed, the event loop ends
// (QCoreApplication::exit, which asks no close question). The window's own widget may get no
// paint event at all (its children can cover it), so the first paint event of any widget in the
// window counts.
class FirstPaintExit final : public QObject {
public:
    // Watches the paints of `window` and its widgets; once the QApplication exists. Exits the
    // process with 2 when the environment names no pipe: the probe is only ever started by the
    // benchmark.
    explicit FirstPaintExit(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget& window_;
    int paintBeganFd_ = -1;
    bool painted_ = false;
};
