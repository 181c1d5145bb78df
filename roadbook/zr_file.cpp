#include "roadbook/zr_file.h"

#include "roadbook/measurement_sheet.h"

#include <algorithm>
#include <array>
#include <QList>
#include <QStringView>

namespace roadbook {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QStringView lineOf(const QList<QStringView>& lines, qsizetype index) {
    return index < lines.size() ? lines[index] : QStringView();
}

// The characters of bytes 0x80 to 0x9F; every other byte is the character of the same number.
// A fixed table rather than a named codec: Qt knows "windows-1252" only through ICU, which
// the Windows build of Qt leaves out. 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no letter and
// carry the control characters of their own number, as the system's code page does.
constexpr std::array<char16_t, 32> kBytes80To9F = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

constexpr char kUnmappable = '?';

char windows1252Byte(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<char>(character);
    }
    const auto* found = std::find(kBytes80To9F.begin(), kBytes80To9F.end(), character);
    if (found == kBytes80To9F.end()) {
        return kUnmappable;
    }
    return static_cast<char>(0x80 + (found - kBytes80To9F.begin()));
}

} // namespace

QString zrFileText(QStringView correctedList, QStringView commentList, QStringView measuredList,
                   int landmarkCount, bool includeRawData) {
    const QList<QStringView> corrected = splitLines(correctedList);
    const QList<QStringView> comments = splitLines(commentList);
    QString text;
    for (qsizetype i = 0; i < landmarkCount; ++i) {
        text += lineOf(corrected, i);
        text += u' ';
        text += lineOf(comments, i);
        text += kLineEnd;
    }
    if (!includeRawData) {
        return text;
    }
    const QList<QStringView> measured = splitLines(measuredList);
    text += kLineEnd;
    for (qsizetype i = 0; i < landmarkCount; ++i) {
        text += lineOf(measured, i);
        text += kLineEnd;
    }
    text += kLineEnd;
    for (qsizetype i = 0; i < landmarkCount; ++i) {
        text += lineOf(comments, i);
        text += kLineEnd;
    }
    return text;
}

QByteArray toWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text[i];
        if (character.isSurrogate()) {
            // Windows-1252 holds no character beyond the first plane: one '?' per character,
            // so a pair of surrogates gives one.
            if (character.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            }
            bytes += kUnmappable;
            continue;
        }
        bytes += windows1252Byte(character.unicode());
    }
    return bytes;
}

} // namespace roadbook
