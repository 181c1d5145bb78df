#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>

// `text` on one line: every line break (CR, LF, CR LF, U+2028, U+2029) becomes one space, and
// so do U+FDD0 and U+FDD1, which Qt's text boxes take as the start of a new line. Every other
// character, control characters included, stays as typed.
QString singleLineText(QStringView text);

// Keeps a single-line field on one line, whatever is typed, pasted, dropped or set: the field
// shows what the program reads, and a comment never adds a line to the sheet. The cursor stays
// after what was put in.
class SingleLineValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};
