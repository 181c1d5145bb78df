// The main window's texts on the system's palette, light and dark, measured on the window's
// picture: on a dark palette every text stands out from its background by at least 4.5:1; on a
// light one the design's colours are drawn as they are.
#include "app/french_user_interface.h"
#include "app/readable_colour.h"
#include "tests/app/main_window_rig.h"

#include <cstdlib>
#include <QApplication>
#include <QImage>
#include <QStyle>

namespace {

// A palette of the system's: the window's background and text, the buttons' face and text,
// the fields' base and text.
QPalette systemPalette(const char* window, const char* windowText, const char* button, const char* buttonText,
                       const char* base) {
    QPalette palette{QColor(QLatin1String(button)), QColor(QLatin1String(window))};
    palette.setColor(QPalette::WindowText, QColor(QLatin1String(windowText)));
    palette.setColor(QPalette::ButtonText, QColor(QLatin1String(buttonText)));
    palette.setColor(QPalette::Text, QColor(QLatin1String(windowText)));
    palette.setColor(QPalette::Base, QColor(QLatin1String(base)));
    return palette;
}

// A text's colour and its background's in an area of a picture: the background is the mean of
// the area's edge, where the text does not reach, the text the colour that differs from it most
// (the glyphs' cores; their edges blend the two).
struct Measured {
    QColor text;
    QColor background;
    double contrast() const { return contrastRatio(text, background); }
};

Measured measure(const QImage& picture, const QRect& area) {
    double red = 0;
    double green = 0;
    double blue = 0;
    int edge = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (y == area.top() || y == area.bottom() || x == area.left() || x == area.right()) {
                const QColor pixel(picture.pixel(x, y));
                red += pixel.red();
                green += pixel.green();
                blue += pixel.blue();
                ++edge;
            }
        }
    }
    const QColor background(qRound(red / edge), qRound(green / edge), qRound(blue / edge));
    Measured measured{background, background};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(picture.pixel(x, y));
            if (contrastRatio(pixel, background) > measured.contrast()) {
                measured.text = pixel;
            }
        }
    }
    return measured;
}

// Whether two colours are the same but for a glyph's smoothing.
bool nearly(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

// The controls with a text, by name: those the design colours, with their design colour, and
// some labels in the palette's own text colour. A button's area is taken inside its bevel. The
// buttons in the palette's own colours are left to the style: Windows' draws the system's light
// themed face whatever the palette a program sets.
struct Text {
    const char* control;
    QColor designed; // invalid: the palette's colour
};
const Text kTexts[] = {
    {"Label4", QColor(0, 0, 255)}, {"lab_kms", QColor(0, 0, 255)}, {"lab_repere", QColor(0, 0, 255)},
    {"Label9", QColor(0, 0, 255)}, {"Label2", QColor(0, 0, 255)},  {"Label10", QColor(255, 0, 0)},
    {"Label8", QColor(255, 0, 0)}, {"Label12", QColor(255, 0, 0)}, {"VALIDER", QColor(0, 0, 0)},
    {"Label1", QColor()},          {"Label3", QColor()},           {"Label7", QColor()},
    {"port_connect", QColor()},
};

} // namespace

class MainWindowColoursTest : public QObject, protected MainWindowRig {
    Q_OBJECT

    QPalette systems_;

private slots:
    void initTestCase() {
        setUpFrenchUserInterface(*qApp);
        systems_ = QApplication::palette();
    }
    void init() { createWindow(); }
    void cleanup() {
        destroyWindow();
        QApplication::setPalette(systems_);
    }

    void textsOnTheSystemsPalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("changesWhileOpen");
        QTest::newRow("light: the style's own palette")
            << QApplication::style()->standardPalette() << false << false;
        QTest::newRow("light: Windows' colours")
            << systemPalette("#f0f0f0", "#000000", "#f0f0f0", "#000000", "#ffffff") << false << false;
        const QPalette gnomeDark = systemPalette("#323232", "#ffffff", "#444444", "#ffffff", "#2d2d2d");
        QTest::newRow("dark: GNOME's, through Qt's GTK theme") << gnomeDark << true << false;
        QTest::newRow("dark: GNOME's, chosen while the window is open") << gnomeDark << true << true;
        QTest::newRow("dark: qt6ct's darker scheme")
            << systemPalette("#222020", "#ffffff", "#424245", "#ffffff", "#3d3d3d") << true << false;
        QTest::newRow("dark: KDE's Breeze Dark")
            << systemPalette("#2a2e32", "#fcfcfc", "#31363b", "#fcfcfc", "#1b1e20") << true << false;
        QTest::newRow("dark: Windows' high contrast black")
            << systemPalette("#000000", "#ffffff", "#000000", "#ffffff", "#000000") << true << false;
        QTest::newRow("dark: qt6ct's dusk, a mid grey that black stands out from better")
            << systemPalette("#7f7f7f", "#000000", "#7f7f7f", "#000000", "#7f7f7f") << true << false;
        QTest::newRow("dark: a mid grey, where white barely stands out")
            << systemPalette("#6a6a6a", "#ffffff", "#5a5a5a", "#ffffff", "#555555") << true << false;
    }

    void textsOnTheSystemsPalette() {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        QFETCH(bool, changesWhileOpen);
        if (!changesWhileOpen) {
            destroyWindow();
            QApplication::setPalette(palette);
            createWindow();
        }
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        if (changesWhileOpen) {
            QApplication::setPalette(palette);
            QTRY_COMPARE(window_->palette().color(QPalette::Window), palette.color(QPalette::Window));
        }
        // VALIDER's text, as the navigator reads it: enabled, after a capture.
        click("Button1");
        const QImage picture = window_->grab().toImage();
        for (const Text& text : kTexts) {
            const QWidget* control = window_->findChild<QWidget*>(QLatin1String(text.control));
            QVERIFY2(control, text.control);
            QRect area(control->mapTo(window_.get(), QPoint()), control->size());
            if (qobject_cast<const QAbstractButton*>(control)) {
                area.adjust(6, 6, -6, -6);
            }
            const Measured measured = measure(picture, area);
            const QByteArray seen = QByteArray(text.control) + ": " + measured.text.name().toLatin1() +
                                    " on " + measured.background.name().toLatin1() + ", " +
                                    QByteArray::number(measured.contrast(), 'f', 2) + ":1";
            qInfo("%s", seen.constData());
            if (dark) {
                QVERIFY2(measured.contrast() >= kReadableContrast, seen.constData());
            } else if (text.designed.isValid()) {
                QVERIFY2(nearly(measured.text, text.designed), seen.constData());
                const bool button = qobject_cast<const QAbstractButton*>(control) != nullptr;
                QCOMPARE(control->palette().color(button ? QPalette::ButtonText : QPalette::WindowText),
                         text.designed);
            }
        }
    }
};

QTEST_MAIN(MainWindowColoursTest)
#include "main_window_colours_test.moc"
