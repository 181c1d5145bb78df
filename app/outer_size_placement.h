#pragma once

#include <optional>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

// Where a window of outer size `wanted` (frame and caption bar included) goes in `available`,
// the screen's area without its panels: centred, and no larger than the area, so that its
// caption bar and every edge stay on the screen.
QRect outerGeometryWithin(QSize wanted, const QRect& available);

// Gives a top-level window its outer size and centres it in its screen's available area when it
// is first shown; where that size does not fit, the window takes the whole available area and
// its scroll bars show the rest. Qt sizes the client area alone, and under X11 the window
// manager frames the window only after it is mapped, with no event that says when the frame is
// complete. So the window is placed at its show (exact with no window manager, and on Windows,
// where the frame is known at once), then again whenever the window, on screen, measures
// another frame or its screen another available area: at its moves, resizes, exposes and
// activations, and a moment after each, since a frame measured while the window manager builds
// it can be wrong. The size is asked of the native window, and the widget takes the size the
// window manager gives: one that refuses the size asked for leaves the widget, and its scroll
// bars, at the size the window has. Once the operator first presses a key or a mouse button in
// the window, its size and place are the operator's. A maximised, minimised or full-screen
// window is left as it is.
class OuterSizePlacement final : public QObject {
public:
    // Owned by `window`.
    OuterSizePlacement(QWidget* window, QSize outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    struct Placed {
        QMargins frame;
        QRect available;
        bool operator==(const Placed&) const = default;
    };

    QWidget* window_;
    QSize outerSize_;
    QTimer measureAgain_;
    std::optional<Placed> placed_;
    bool operatorsWindow_ = false;
    QMetaObject::Connection availableAreaFollowed_;
};
