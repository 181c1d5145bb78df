#include "app/design_colours.h"

#include "app/readable_colour.h"

#include <algorithm>
#include <QAbstractButton>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

// WCAG's enhanced level for text: see the class's comment.
constexpr double kDesignTextContrast = 7.0;

// The colour in the middle of an enabled button's face as its style draws it with `palette`, the
// window's (the button may not have taken it yet): a style may shade it from the palette's
// button colour (Fusion) or draw the system's own (Windows' themed buttons, light whatever the
// palette).
QColor faceOf(QWidget* button, const QPalette& palette) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.palette = palette;
    option.state |= QStyle::State_Enabled;
    option.rect = QRect(0, 0, 64, 32);
    QImage face(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(palette.color(QPalette::Active, QPalette::Window));
    QPainter painter(&face);
    button->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, button);
    painter.end();
    return face.pixelColor(option.rect.center());
}

} // namespace

DesignColours::DesignColours(QWidget* window) : QObject(window), window_(window) {
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QPalette& palette = control->palette();
        const bool button = qobject_cast<QAbstractButton*>(control) != nullptr;
        const QPalette::ColorRole text = button ? QPalette::ButtonText : QPalette::WindowText;
        if (palette.isBrushSet(QPalette::Active, text)) {
            coloured_.push_back({control, palette.color(QPalette::Active, text),
                                 button ? QPalette::Button : QPalette::Window});
        }
    }
    apply();
    window->installEventFilter(this);
}

bool DesignColours::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::PaletteChange) {
        apply();
    }
    return false;
}

void DesignColours::apply() {
    for (const Coloured& coloured : coloured_) {
        const QPalette& systems = window_->palette();
        const QColor background = coloured.background == QPalette::Button
                                      ? faceOf(coloured.control, systems)
                                      : systems.color(QPalette::Active, QPalette::Window);
        // On a mid grey nothing reaches 7:1. A label, drawn on the flat window colour, aims
        // halfway from 4.5:1 to what black or white reaches there, which keeps some of the
        // design's hue; a button, whose face the style shades, as far as they reach.
        const double reachable =
            std::max(contrastRatio(Qt::white, background), contrastRatio(Qt::black, background));
        const double aim = std::min(kDesignTextContrast, coloured.background == QPalette::Button
                                                             ? reachable
                                                             : (kReadableContrast + reachable) / 2);
        const QColor readable = readableOn(coloured.designed, background, aim);
        QPalette palette = coloured.control->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::WindowText, readable);
            palette.setColor(group, QPalette::ButtonText, readable);
        }
        coloured.control->setPalette(palette);
    }
}
