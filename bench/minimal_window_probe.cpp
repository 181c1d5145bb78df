// The start-up benchmark's floor: the least a Qt Widgets window takes to show, a widget with
// a label, with the same signal at its first paint as the program's probe.
#include "bench/first_paint_signal.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    FirstPaintSignal firstPaint;
    QApplication application(argc, argv);
    QWidget window;
    QLabel label(QStringLiteral("Fenêtre minimale"), &window);
    firstPaint.watch(window);
    window.show();
    return QApplication::exec();
}
