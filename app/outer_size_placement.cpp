#include "app/outer_size_placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// Long enough for a window manager to finish the frame it was building, short enough to go unseen.
constexpr int kMeasureAgainMilliseconds = 100;

} // namespace

QRect outerGeometryWithin(QSize wanted, const QRect& available) {
    const QSize size = wanted.boundedTo(available.size());
    return {available.left() + (available.width() - size.width()) / 2,
            available.top() + (available.height() - size.height()) / 2, size.width(), size.height()};
}

OuterSizePlacement::OuterSizePlacement(QWidget* window, QSize outerSize)
    : QObject(window), window_(window), outerSize_(outerSize) {
    measureAgain_.setSingleShot(true);
    measureAgain_.setInterval(kMeasureAgainMilliseconds);
    connect(&measureAgain_, &QTimer::timeout, this, [this] {
        if (!operatorsWindow_) {
            place();
        }
    });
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
            // A panel that starts after the window (a desktop that is still starting) takes
            // some of the area the window was placed in.
            if (const QScreen* screen = window_->screen(); screen && !availableAreaFollowed_) {
                availableAreaFollowed_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] {
                    if (!operatorsWindow_) {
                        place();
                    }
                });
            }
        }
        place();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        place();
        measureAgain_.start();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        operatorsWindow_ = true;
        measureAgain_.stop();
        break;
    default:
        break;
    }
    return false;
}

void OuterSizePlacement::place() {
    QWindow* handle = window_->windowHandle();
    if (!handle || !window_->isVisible() ||
        (window_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    // Before the window is on screen a window manager may still drop a resize asked for.
    if (placed_ && !handle->isExposed()) {
        return;
    }
    // The window's own frame margins, measured anew: the widget keeps the first it measured.
    const QMargins frame = handle->frameMargins();
    // A frame still being built (a 1 x 1 window at first) can measure smaller than the window.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) {
        return;
    }
    const QScreen* screen = window_->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), outerSize_);
    const Placed placing{frame, available};
    if (placed_ == placing) {
        return;
    }
    placed_ = placing;
    const QRect client = outerGeometryWithin(outerSize_, available).marginsRemoved(frame);
    if (!handle->isExposed()) {
        // Not on screen yet: Qt gives the native window the widget's geometry as it shows it.
        window_->setGeometry(client);
        return;
    }
    // On screen, asked of the native window: QWidget::setGeometry() would take the size asked
    // for as the widget's at once, and keep it when the window manager refuses it and the
    // window's size does not change.
    handle->setGeometry(client);
}
