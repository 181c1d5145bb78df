#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

// The width of a number's decimal digits in one font, as QFontMetrics::horizontalAdvance()
// gives it, found as cheaply as the font allows. Where the ten digits share one advance and no
// pair of them is kerned (the usual faces: Liberation's, DejaVu's, Windows' own), the width
// follows from the count of digits and no text is shaped; otherwise every text is measured.
// For the live distance, whose label is fitted to its text at every frame of the sensor.
class NumberWidth {
public:
    explicit NumberWidth(const QFont& font);

    // `digits` holds the characters 0 to 9 only.
    int of(const QString& digits) const;

    bool digitsShareOneAdvance() const { return digitAdvance_ > 0; }

private:
    QFontMetrics metrics_;
    qreal digitAdvance_ = 0; // 0 when the digits' advances or pairs differ
};
