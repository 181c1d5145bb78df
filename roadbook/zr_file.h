#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace roadbook {

// The ZR file's text, from the measurement sheet's three lists (see measurement_sheet.h)
// as far as the landmark count n, every line followed by CR LF:
//   n lines "corrected distance, one space, comment";
//   with the raw data: an empty line, the n measured distances, an empty line, the n comments.
// A position past the end of a list reads as empty.
QString zrFileText(QStringView correctedList, QStringView commentList, QStringView measuredList,
                   int landmarkCount, bool includeRawData);

// The text as Windows-1252 bytes, no byte-order mark, one byte per character: a character
// that Windows-1252 cannot hold is written as '?' (one for a character beyond the first plane,
// one for an invisible one such as a zero-width space). The control character 0x1A is
// written as itself.
QByteArray toWindows1252(QStringView text);

} // namespace roadbook
