#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace roadbook {

// The line rules of the measurement sheet's lists (the measured, comment and corrected
// lists): a list is the text of its box, lines separated by '\n' as Qt's plain-text boxes
// hold them. Lines are the text's own lines, never the rows a box wraps them into, so a
// long comment can never shift the lines after it.

// Longest line a read yields; the rest of a longer line is not read.
inline constexpr qsizetype kMaxLineLength = 4096;

// The number of lines, not counting a last line that is empty: "" has 0 lines,
// "a\n" and "a" have 1, "a\n\nb" has 3.
qsizetype lineCount(QStringView list);

// Line `index` (from 0), at most its first kMaxLineLength characters; empty past the end.
QString lineAt(QStringView list, qsizetype index);

// Every line of the list as lineAt() reads it, split once: for reading many lines in turn.
QList<QStringView> splitLines(QStringView list);

// How a list ends, which is all that appending a line looks at: empty or after a line break
// (Closed), or inside a last line that was typed by hand with no break after it (Open).
enum class ListEnd { Closed, Open };

ListEnd listEnd(QStringView list);

// What appending `line` adds at the end of a list that ends so: the line and a line break
// after a Closed end; after an Open one a line break and the line, so the new text starts a
// line of its own and the list still ends without a break. An empty line appended to such a
// list therefore adds no line: the list falls one line behind.
QString appendedText(ListEnd end, QStringView line);

// `list` with `line` appended by the rule of appendedText().
QString withLineAppended(QStringView list, QStringView line);

} // namespace roadbook
