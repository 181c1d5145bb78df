#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>

class QLineEdit;

// `text` on one line: every line break (CR, LF, CR LF, U+2028, U+2029) becomes one space, and
// so do U+FDD0 and U+FDD1, which Qt's text boxes take as the start of a new line. Every other
// character, control characters included, stays as typed.
QString singleLineText(QStringView text);

// `text` without the line breaks at its start and its end (the characters that singleLineText()
// turns into spaces), then on one line: a number copied from a spreadsheet cell arrives with
// its line break, "5000\r\n", and is kept as 5000. A break inside still becomes a space.
QString singleLineTextWithoutEndBreaks(QStringView text);

// Keeps a single-line field on one line, whatever is typed, pasted, dropped or set: the field
// shows what the program reads, and a comment never adds a line to the sheet. The cursor stays
// after what was put in.
class SingleLineValidator final : public QValidator {
public:
    // What becomes of the line breaks at either end of what is put in at once (pasted, dropped,
    // set): spaces like the others, or dropped.
    enum class EndBreaks { Spaces, Dropped };

    explicit SingleLineValidator(QLineEdit* field, EndBreaks endBreaks = EndBreaks::Spaces);
    State validate(QString& input, int& position) const override;

private:
    const EndBreaks endBreaks_;
    // The field's text as last validated: what is put in is what the new text adds to it.
    mutable QString shown_;
};
