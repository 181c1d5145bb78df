// The Wine prefix has the faces that the program's design asks for by name, as Windows has
// them, and draws their bold as bold. Each font of app/FAIREZR.ui (built in as a resource) is
// one row, and the page's own face another; a font that names no family has the page's. The
// program's stand-ins are not looked for here, so a face missing from the prefix shows as
// another family.
#include "app/design_faces.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

class DesignFacesSmokeTest : public QObject {
    Q_OBJECT

private slots:
    void isThereByItsName_data();
    void isThereByItsName();
};

namespace {

struct DesignFont {
    QString family;
    int pointSize = 0;
    bool bold = false;
};

// The page's face and every <font> of the design, each family, size and weight once.
QList<DesignFont> designFonts() {
    QFile design(QStringLiteral(":/FAIREZR.ui"));
    if (!design.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<DesignFont> fonts;
    QSet<QString> seen;
    const auto add = [&](const DesignFont& font) {
        const QString key = QStringLiteral("%1 %2 %3").arg(font.family).arg(font.pointSize).arg(font.bold);
        if (!seen.contains(key)) {
            seen.insert(key);
            fonts.append(font);
        }
    };
    add({QString::fromLatin1(kDesignFamily), kDesignPointSize, false});
    QXmlStreamReader reader(&design);
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement() || reader.name() != u"font") {
            continue;
        }
        DesignFont font{QString::fromLatin1(kDesignFamily)};
        while (reader.readNextStartElement()) {
            const QString value = reader.readElementText();
            if (reader.name() == u"family") {
                font.family = value;
            } else if (reader.name() == u"pointsize") {
                font.pointSize = value.toInt();
            } else if (reader.name() == u"bold") {
                font.bold = value == u"true";
            }
        }
        add(font);
    }
    return fonts;
}

// How much ink the text takes, black counted as 1 a pixel.
double inkOf(const QFont& font, const QString& text) {
    QImage image(QFontMetrics(font).horizontalAdvance(text) + 8, QFontMetrics(font).height() + 8,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(4, 4 + QFontMetrics(font).ascent(), text);
    painter.end();
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += (255 - qGray(image.pixel(x, y))) / 255.0;
        }
    }
    return ink;
}

} // namespace

void DesignFacesSmokeTest::isThereByItsName_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    const QList<DesignFont> fonts = designFonts();
    QVERIFY2(!fonts.isEmpty(), "the design has no font, or it is not built in");
    for (const DesignFont& font : fonts) {
        QTest::addRow("%s %d pt%s", qPrintable(font.family), font.pointSize, font.bold ? " bold" : "")
            << font.family << font.pointSize << font.bold;
    }
}

void DesignFacesSmokeTest::isThereByItsName() {
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFont font(family, pointSize);
    font.setBold(bold);
    QCOMPARE(QFontInfo(font).family(), family);

    const QString sample = QStringLiteral("INCLURE DONNEE BRUTES A Propos");
    if (bold) {
        // Liberation Sans's bold draws at 11 px under Wine with 1.16 times the ink of its regular,
        // so alike that it reads as regular; a bold that reads as bold takes 1.5 times or more.
        QFont regular = font;
        regular.setBold(false);
        const double ratio = inkOf(font, sample) / inkOf(regular, sample);
        QVERIFY2(ratio > 1.3,
                 qPrintable(QStringLiteral("bold takes only %1 times the regular's ink").arg(ratio)));
    }
    if (family.contains(u"Narrow")) {
        QFont normalWidth(QStringLiteral("Arial"), pointSize);
        normalWidth.setBold(bold);
        QVERIFY(QFontMetrics(font).horizontalAdvance(sample) <
                0.9 * QFontMetrics(normalWidth).horizontalAdvance(sample));
    }
}

QTEST_MAIN(DesignFacesSmokeTest)
#include "design_faces_smoke_test.moc"
