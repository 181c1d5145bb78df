#include "app/repaint_rate_limiter.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

namespace {

// Paints the value it shows and records which one it painted last.
class ValueWidget final : public QWidget {
public:
    int value = 0;
    int paintedValue = -1;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawText(rect(), QString::number(value));
        paintedValue = value;
        ++paints;
    }
};

} // namespace

class RepaintRateLimiterTest : public QObject {
    Q_OBJECT

private slots:
    // However fast the value changes, the window ends up painting the last one.
    void lastChangeIsAlwaysPainted() {
        QWidget window;
        window.resize(200, 100);
        auto* shown = new ValueWidget;
        shown->setParent(&window);
        shown->setGeometry(10, 10, 100, 40);
        new RepaintRateLimiter(&window, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(shown->paints > 0);

        for (int value = 1; value <= 200; ++value) {
            shown->value = value;
            shown->update();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(shown->paintedValue, 200);
        QVERIFY2(shown->paints < 200, "every change was painted: the repaints were not held back");
    }
};

QTEST_MAIN(RepaintRateLimiterTest)
#include "repaint_rate_limiter_test.moc"
