#include "outer_size_placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

OuterSizePlacement::OuterSizePlacement(QWidget* window, QSize outerSize)
    : QObject(window), window_(window), outerSize_(outerSize) {
    window->installEventFilter(this);
}

bool OuterSizePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (operatorsWindow_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        // The native window exists from the first show on; its exposes tell when it is on screen.
        if (watched == window_ && window_->windowHandle()) {
            window_->windowHandle()->installEventFilter(this);
        }
        place();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
        place();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        operatorsWindow_ = true;
        break;
    default:
        break;
    }
    return false;
}

void OuterSizePlacement::place() {
    if (!window_->isVisible() ||
        (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    // While the window manager frames the window, a frame can be measured half built and a
    // resize asked for can be lost: past the first placing, only a window on screen counts.
    const QWindow* handle = window_->windowHandle();
    if (placedWithFrame_ && !(handle && handle->isExposed())) {
        return;
    }
    const QRect outer = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // A frame still being built (a 1 x 1 window at first) can measure smaller than the window.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0 ||
        placedWithFrame_ == frame) {
        return;
    }
    placedWithFrame_ = frame;
    window_->resize(outerSize_.shrunkBy(frame));
    if (const QScreen* screen = window_->screen()) {
        QRect placed(QPoint(), outerSize_);
        placed.moveCenter(screen->availableGeometry().center());
        window_->move(placed.topLeft());
    }
}
