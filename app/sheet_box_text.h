#pragma once

#include "roadbook/measurement_sheet.h"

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

// The start of that text up to a line break, holding at least its first `lines` lines, or
// all of it when it has fewer; the rest of the document is not read. For what reads a bounded
// number of lines of a list that may be far longer.
QString sheetTextHead(const QPlainTextEdit& box, qsizetype lines);

// How that text ends, asked of the box's document without copying the text: a validation
// appends to lists of any length in the same time.
roadbook::ListEnd sheetListEnd(const QPlainTextEdit& box);
