#pragma once

#include <QChar>
#include <QString>

class QPlainTextEdit;

// The text of one of the sheet's boxes as the road book reads it: every character as typed,
// lines separated by '\n'. QPlainTextEdit::toPlainText() would turn a no-break space into a
// plain space, which changes both the ZR file's bytes and what counts as integer text.
QString sheetText(const QPlainTextEdit& box);

// One character of a box's document as sheetText() gives it: the document's line and
// paragraph separators as '\n', every other character as it is.
QChar sheetCharacter(QChar documentCharacter);
