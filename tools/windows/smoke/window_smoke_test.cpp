// The cross-built Qt under Wine: the native platform plugin and style load, a window shows,
// takes keyboard input and draws its text.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QTest>

class WindowSmokeTest : public QObject {
    Q_OBJECT

private slots:
    void loadsTheNativePluginAndStyle();
    void lineEditTakesAndDrawsTypedText();
};

void WindowSmokeTest::loadsTheNativePluginAndStyle() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windowsvista"));
}

// Counts the pixels markedly darker than the background: glyphs, not the frame's thin lines.
static int darkPixelCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 96) {
                ++count;
            }
        }
    }
    return count;
}

void WindowSmokeTest::lineEditTakesAndDrawsTypedText() {
    QLineEdit edit;
    edit.resize(320, 40);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    const int emptyDarkPixels = darkPixelCount(edit.grab().toImage());

    QTest::keyClicks(&edit, QStringLiteral("Fairezr 12,345"));
    QCOMPARE(edit.text(), QStringLiteral("Fairezr 12,345"));
    // A missing font draws the text blank: then the typed line adds no dark pixels.
    QVERIFY2(darkPixelCount(edit.grab().toImage()) > emptyDarkPixels + 50, "the typed text is not drawn");
}

QTEST_MAIN(WindowSmokeTest)
#include "window_smoke_test.moc"
