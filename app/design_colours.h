#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <vector>

class QWidget;

// Keeps the texts that the design colours (the blue and red labels, VALIDER's black) readable
// on the system's palette, now and whenever it changes: on a light palette they keep the
// design's colours; on a dark one they take shades of them that stand out from the
// palette's window colour, or from the face the style draws for a button (the palette's button
// colour, or the system's own face where the style draws the system's themed buttons), by 7:1
// (readable_colour.h). A style shades a face from its middle to its edges: 7:1 against the middle
// keeps the text above 4.5:1 against every shade drawn. On a mid grey, where neither white nor
// black reaches 7:1, a label aims halfway from 4.5:1 to what those reach, and a button as far as
// they do.
class DesignColours final : public QObject {
public:
    // Owned by `window`. The coloured controls are those among its children whose palette gives
    // a text colour of their own, which is taken as the design's.
    explicit DesignColours(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    struct Coloured {
        QWidget* control;
        QColor designed;
        QPalette::ColorRole background;
    };
    QWidget* window_;
    std::vector<Coloured> coloured_;
};
