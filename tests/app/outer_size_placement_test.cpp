/*
 * Checks the rectangle computed for a window from its wanted outer size and the screen's available
 * area. Each row gives both and the expected result, and the test also requires that result to lie
 * inside the area. Width and height are handled separately: a side that fits is centred, and one
 * that does not is cut to the area's.
 */
#include "app/outer_size_placement.h"

#include <QRect>
#include <QTest>

// Where the window goes in the screen's available area, frame included.
class OuterSizePlacementTest : public QObject {
    Q_OBJECT

private slots:
    void outerGeometryWithin_data() {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        // Centring halves the spare room and drops the fraction: (1280 - 978) / 2 = 151, and (1024
        // - 581) / 2 = 221.5 gives 221.
        QTest::newRow("fits: centred on a plain screen")
            << QSize(978, 581) << QRect(0, 0, 1280, 1024) << QRect(151, 221, 978, 581);
        QTest::newRow("fits: centred below a top panel, not on the screen")
            << QSize(978, 581) << QRect(0, 28, 1280, 996) << QRect(151, 235, 978, 581);
        QTest::newRow("fits: centred beside a left panel")
            << QSize(978, 581) << QRect(48, 0, 1232, 1024) << QRect(175, 221, 978, 581);
        QTest::newRow("too tall: the area's height, from its top, caption bar below the panel")
            << QSize(978, 581) << QRect(0, 28, 1024, 544) << QRect(23, 28, 978, 544);
        QTest::newRow("too tall and too wide: the whole area (1024 x 600 at 125 %)")
            << QSize(978, 581) << QRect(0, 0, 819, 480) << QRect(0, 0, 819, 480);
        QTest::newRow("too wide only: the area's width, centred in height")
            << QSize(978, 581) << QRect(0, 0, 800, 1024) << QRect(0, 221, 800, 581);
        // The area's own origin is added: 1280 + (1024 - 978) / 2 = 1303.
        QTest::newRow("a second screen to the right, with a bottom panel")
            << QSize(978, 581) << QRect(1280, 0, 1024, 740) << QRect(1303, 79, 978, 581);
        QTest::newRow("exactly the area")
            << QSize(978, 581) << QRect(5, 7, 978, 581) << QRect(5, 7, 978, 581);
    }

    void outerGeometryWithin() {
        QFETCH(QSize, wanted);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        // The leading :: reaches the function under test, which this slot's own name would
        // otherwise hide.
        QCOMPARE(::outerGeometryWithin(wanted, available), placed);
        QVERIFY(available.contains(placed));
    }
};

QTEST_MAIN(OuterSizePlacementTest)
#include "outer_size_placement_test.moc"
