/*
 * Compares the width NumberWidth gives for a number's digits with QFontMetrics::horizontalAdvance,
 * in three faces. The interface is set up once, before the rows are built. Each row then makes one
 * font, from which both measures are taken, and runs a range of numbers through them.
 */
#include "app/design_faces.h"
#include "app/french_user_interface.h"
#include "app/number_width.h"

#include <QApplication>
#include <QFont>
#include <QTest>

// The widths it finds are those QFontMetrics measures, and in the faces the window is drawn in
// they come without shaping a text.
class NumberWidthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    void widthIsTheMeasuredOne_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("the live distance's face, 32 px bold")
            << installedFamily(QStringLiteral("MS Sans Serif")) << 32 << true;
        QTest::newRow("Liberation Sans 16 px") << "Liberation Sans" << 16 << false;
        QTest::newRow("DejaVu Sans 11 px") << "DejaVu Sans" << 11 << false;
    }

    void widthIsTheMeasuredOne() {
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QFont font(family);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        const QFontMetrics metrics(font);
        const NumberWidth widths(font);
        // Guards the row's premise: in a face whose digits differ in advance, the equal widths
        // below would not prove the quick way was used.
        QVERIFY(widths.digitsShareOneAdvance());
        // Covers one digit up to the ten of the largest int, with repeated digits such as 11111;
        // the loop adds a spread of values between.
        QList<int> numbers = {0, 7, 10, 99, 1234, 11111, 98765, 166665, 2147483647};
        for (int number = 3; number < 166665; number += 1237) {
            numbers.append(number);
        }
        for (const int number : numbers) {
            const QString digits = QString::number(number);
            QCOMPARE(widths.of(digits), metrics.horizontalAdvance(digits));
        }
    }
};

QTEST_MAIN(NumberWidthTest)
#include "number_width_test.moc"
