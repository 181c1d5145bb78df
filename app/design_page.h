#pragma once

#include <QWidget>

// The page that holds the window's controls, inside its scroll area. It takes the design's face,
// MS Sans Serif 8 pt or its installed stand-in, as soon as it exists: its controls inherit the
// family from it, and the lists lay themselves out as soon as they are made, while the page has
// no parent yet.
class DesignPage : public QWidget {
    Q_OBJECT

public:
    explicit DesignPage(QWidget* parent = nullptr);
};
