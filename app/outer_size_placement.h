#pragma once

#include <optional>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

// Gives a top-level window its outer size (frame and caption bar included) and centres it on
// its screen when it is first shown. Qt sizes the client area alone, and under X11 the window
// manager frames the window only after it is mapped, with no event that says when the frame is
// complete. So the window is placed at its show (exact with no window manager, and on Windows,
// where the frame is known at once), then again whenever the window, on screen, measures
// another frame: at its moves, resizes, exposes and activations, and a moment after each,
// since a frame measured while the window manager builds it can be wrong. Once the operator
// first presses a key or a mouse button in the window, its size and place are the operator's.
// A maximised, minimised or full-screen window is left as it is.
class OuterSizePlacement final : public QObject {
public:
    // Owned by `window`.
    OuterSizePlacement(QWidget* window, QSize outerSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* window_;
    QSize outerSize_;
    QTimer measureAgain_;
    std::optional<QMargins> placedWithFrame_;
    bool operatorsWindow_ = false;
};
