#include "app/number_width.h"

#include <QFontMetricsF>

namespace {

// The advance every digit has, alone and beside any other digit; 0 when there is none.
// Advances are fixed-point values (1/64 px), so they add up exactly.
qreal commonDigitAdvance(const QFontMetricsF& metrics) {
    const qreal advance = metrics.horizontalAdvance(QStringLiteral("0"));
    for (char16_t first = u'0'; first <= u'9'; ++first) {
        if (metrics.horizontalAdvance(QString(QChar(first))) != advance) {
            return 0;
        }
        for (char16_t second = u'0'; second <= u'9'; ++second) {
            const QChar pair[] = {QChar(first), QChar(second)};
            if (metrics.horizontalAdvance(QString(pair, 2)) != 2 * advance) {
                return 0;
            }
        }
    }
    return advance;
}

} // namespace

NumberWidth::NumberWidth(const QFont& font)
    : metrics_(font), digitAdvance_(commonDigitAdvance(QFontMetricsF(font))) {}

int NumberWidth::of(const QString& digits) const {
    // QFontMetrics rounds the text's whole advance to the nearest pixel.
    return digitAdvance_ > 0 ? qRound(qreal(digits.size()) * digitAdvance_)
                             : metrics_.horizontalAdvance(digits);
}
