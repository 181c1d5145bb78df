/*
 * Counts, reads, splits and extends texts made of lines. The readers share one rule: a break at
 * the very end closes the last line and starts no other, so the count, the split and the lookup by
 * index see the same lines. Appending looks only at how the text ends.
 */
#include "roadbook/measurement_sheet.h"

namespace roadbook {

namespace {

constexpr QChar kLineBreak = u'\n';

QStringView capped(QStringView line) {
    return line.left(kMaxLineLength);
}

} // namespace

qsizetype lineCount(QStringView list) {
    if (list.isEmpty()) {
        return 0;
    }
    const qsizetype breaks = list.count(kLineBreak);
    return list.endsWith(kLineBreak) ? breaks : breaks + 1;
}

QString lineAt(QStringView list, qsizetype index) {
    if (index < 0) {
        return {};
    }
    qsizetype start = 0;
    for (qsizetype line = 0; line < index; ++line) {
        const qsizetype end = list.indexOf(kLineBreak, start);
        if (end < 0) {
            return {};
        }
        start = end + 1;
    }
    if (start >= list.size()) {
        return {};
    }
    const qsizetype end = list.indexOf(kLineBreak, start);
    return capped(list.sliced(start, (end < 0 ? list.size() : end) - start)).toString();
}

// The views point into the caller's text, which must stay alive and unchanged while they are used.
QList<QStringView> splitLines(QStringView list) {
    QList<QStringView> lines;
    lines.reserve(lineCount(list));
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf(kLineBreak, start);
        if (end < 0) {
            end = list.size();
        }
        lines.append(capped(list.sliced(start, end - start)));
        // Without a closing break this becomes size + 1, which ends the loop as well.
        start = end + 1;
    }
    return lines;
}

ListEnd listEnd(QStringView list) {
    return list.isEmpty() || list.endsWith(kLineBreak) ? ListEnd::Closed : ListEnd::Open;
}

QString appendedText(ListEnd end, QStringView line) {
    QString added;
    if (end == ListEnd::Closed) {
        added += line;
        added += kLineBreak;
    } else {
        // The last line was typed by hand without a break after it: the break goes before the
        // new text, and none after, so an empty line appended here adds no line at all.
        added += kLineBreak;
        added += line;
    }
    return added;
}

QString withLineAppended(QStringView list, QStringView line) {
    return list.toString() + appendedText(listEnd(list), line);
}

} // namespace roadbook
