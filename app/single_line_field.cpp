/*
 * Turns line breaks into spaces, first as plain text functions, then as a QLineEdit validator
 * built on them. The validator rewrites text and cursor in place and accepts every result, so no
 * edit is refused. It remembers the last text to tell what a new one adds.
 */
#include "app/single_line_field.h"

#include <algorithm>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

bool isLineBreak(QChar character) {
    return character == u'\r' || character == u'\n' || character == QChar::LineSeparator ||
           character == QChar::ParagraphSeparator || character == QChar(0xFDD0) || character == QChar(0xFDD1);
}

} // namespace

QString singleLineText(QStringView text) {
    // The pair comes first in the alternation, so "a\r\nb" gets one space, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029\uFDD0\uFDD1]"));
    return text.toString().replace(lineBreak, QStringLiteral(" "));
}

QString singleLineTextWithoutEndBreaks(QStringView text) {
    while (!text.isEmpty() && isLineBreak(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isLineBreak(text.back())) {
        text.chop(1);
    }
    return singleLineText(text);
}

SingleLineValidator::SingleLineValidator(QLineEdit* field, EndBreaks endBreaks)
    : QValidator(field), endBreaks_(endBreaks), shown_(field->text()) {}

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    if (endBreaks_ == EndBreaks::Dropped && std::any_of(input.cbegin(), input.cend(), isLineBreak)) {
        // The field never holds a line break, so the breaks came with what was just put in: the
        // text between what stays of the old text before it and the cursor, which follows it.
        const qsizetype after = std::min<qsizetype>(input.size() - position, shown_.size());
        // With "12" shown and "5\r\n" pasted after the 1, input is "15\r\n2" and position 4: after
        // is 1, before is 1, putIn is "5", and the field ends as "152" with the cursor at 2.
        const qsizetype before =
            std::mismatch(shown_.cbegin(), shown_.cend() - after, input.cbegin(), input.cbegin() + position)
                .first -
            shown_.cbegin();
        const QString putIn =
            singleLineTextWithoutEndBreaks(QStringView(input).sliced(before, position - before));
        input = singleLineText(QStringView(input).left(before)) + putIn +
                singleLineText(QStringView(input).sliced(position));
        position = static_cast<int>(before + putIn.size());
    } else {
        // Measured on the converted prefix, since a CR LF before the cursor shrinks by one
        // character.
        position = static_cast<int>(singleLineText(QStringView(input).left(position)).size());
        input = singleLineText(input);
    }
    shown_ = input;
    return Acceptable;
}
