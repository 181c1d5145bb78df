#include "app/single_line_field.h"

#include <QRegularExpression>

QString singleLineText(QStringView text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029\uFDD0\uFDD1]"));
    return text.toString().replace(lineBreak, QStringLiteral(" "));
}

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    position = static_cast<int>(singleLineText(QStringView(input).left(position)).size());
    input = singleLineText(input);
    return Acceptable;
}
