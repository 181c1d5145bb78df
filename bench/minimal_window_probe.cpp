// The start-up benchmark's floor: the least a Qt Widgets window takes to show what the main
// window shows, a window of its size, 978 x 581, with a line of text in each face the main window
// draws in (the design's face at each size and weight its controls use, the page's own, and the
// check box's narrow face, as the main window finds them installed), ending once its first paint
// is flushed, as the program's probe does. Nothing else: no control, no translation, no style,
// no sensor, no journal.
#include "app/design_faces.h"
#include "bench/first_paint_exit.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct Face {
    bool narrow; // the check box's face, else the design's
    int pointSize;
    bool bold;
};

// The faces of the main window's design.
constexpr Face kFaces[] = {
    {false, kDesignPointSize, false},
    {false, 8, true},
    {false, 12, false},
    {false, 14, false},
    {false, 14, true},
    {false, 18, false},
    {false, 24, true},
    {true, 12, true},
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(978, 581);
    // Each family found once, as the main window does.
    const QString design = installedFamily(QString::fromLatin1(kDesignFamily));
    const QString narrow = installedFamily(QStringLiteral("Arial Narrow"));
    auto* faces = new QVBoxLayout(&window);
    for (const Face& face : kFaces) {
        QFont font(face.narrow ? narrow : design, face.pointSize);
        font.setBold(face.bold);
        auto* line = new QLabel(QStringLiteral("Fenêtre minimale, %1 pt").arg(face.pointSize));
        line->setFont(font);
        faces->addWidget(line);
    }
    const FirstPaintExit firstPaint(window);
    window.show();
    return QApplication::exec();
}
