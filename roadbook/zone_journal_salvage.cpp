#include "roadbook/zone_journal_salvage.h"

#include <optional>
#include <QString>
#include <utility>

namespace roadbook {

namespace {

using namespace journal_keys;

// A JSON text read from its opening quote: whole when its closing quote was reached.
struct ReadText {
    QString text;
    bool whole = false;
};

// Reads JSON as far as it goes, byte by byte, never past the end.
class Scanner {
public:
    explicit Scanner(const QByteArray& bytes) : bytes_(bytes) {}

    // Skips white space; true when `character` comes next, which is then taken.
    bool take(char character) {
        skipSpace();
        if (position_ < bytes_.size() && bytes_[position_] == character) {
            ++position_;
            return true;
        }
        return false;
    }

    bool startsText() {
        skipSpace();
        return position_ < bytes_.size() && bytes_[position_] == '"';
    }

    // A text, its opening quote next.
    ReadText text() {
        ReadText read;
        ++position_;
        while (position_ < bytes_.size()) {
            qsizetype runEnd = position_;
            while (runEnd < bytes_.size() && bytes_[runEnd] != '"' && bytes_[runEnd] != '\\') {
                ++runEnd;
            }
            // Invalid UTF-8 comes out as U+FFFD, one for each bad sequence.
            read.text += QString::fromUtf8(bytes_.constData() + position_, runEnd - position_);
            position_ = runEnd;
            if (position_ == bytes_.size()) {
                break;
            }
            if (bytes_[position_++] == '"') {
                read.whole = true;
                break;
            }
            if (!escape(read.text)) {
                break;
            }
        }
        return read;
    }

    // A value that is not a text: its bytes up to the next comma, brace or space; nothing when
    // the bytes end first, since it may be cut short.
    std::optional<QByteArray> scalar() {
        skipSpace();
        const qsizetype start = position_;
        while (position_ < bytes_.size() && !QByteArrayView(",} \t\r\n").contains(bytes_[position_])) {
            ++position_;
        }
        if (position_ == bytes_.size()) {
            return std::nullopt;
        }
        return bytes_.mid(start, position_ - start);
    }

private:
    void skipSpace() {
        while (position_ < bytes_.size() && QByteArrayView(" \t\r\n").contains(bytes_[position_])) {
            ++position_;
        }
    }

    // The escape after a backslash, appended to `text`; false when it is none of JSON's.
    bool escape(QString& text) {
        if (position_ == bytes_.size()) {
            return false;
        }
        const char kind = bytes_[position_++];
        constexpr std::pair<char, char16_t> kSimple[] = {{'"', u'"'},  {'\\', u'\\'}, {'/', u'/'},
                                                         {'b', u'\b'}, {'f', u'\f'},  {'n', u'\n'},
                                                         {'r', u'\r'}, {'t', u'\t'}};
        for (const auto& [escaped, character] : kSimple) {
            if (kind == escaped) {
                text += QChar(character);
                return true;
            }
        }
        if (kind != 'u' || position_ + 4 > bytes_.size()) {
            return false;
        }
        bool hexadecimal = false;
        const ushort unit = bytes_.mid(position_, 4).toUShort(&hexadecimal, 16);
        if (!hexadecimal) {
            return false;
        }
        position_ += 4;
        text += QChar(unit);
        return true;
    }

    const QByteArray& bytes_;
    qsizetype position_ = 0;
};

// Of a text cut short, the lines that ended before the cut.
QString wholeLines(const QString& text) {
    return text.left(text.lastIndexOf(u'\n') + 1);
}

} // namespace

SheetTexts salvageZoneJournal(const QByteArray& bytes) {
    Scanner journal(bytes);
    if (!journal.take('{')) {
        return {};
    }
    SheetTexts sheet;
    const std::pair<QStringView, QString*> lists[] = {
        {kMeasured, &sheet.measuredList}, {kComment, &sheet.commentList}, {kCorrected, &sheet.correctedList}};
    do {
        if (!journal.startsText()) {
            break;
        }
        const ReadText key = journal.text();
        if (!key.whole || !journal.take(':')) {
            break;
        }
        if (!journal.startsText()) {
            const std::optional<QByteArray> value = journal.scalar();
            if (key.text == kVersion && value && value->toDouble() != kZoneJournalVersion) {
                return {};
            }
            continue;
        }
        const ReadText value = journal.text();
        if (key.text == kFormat && value.whole && value.text != kFormatName) {
            return {};
        }
        if (key.text == kTrueLength && value.whole) {
            sheet.trueLength = value.text;
        }
        for (const auto& [name, list] : lists) {
            if (key.text == name) {
                *list = value.whole ? value.text : wholeLines(value.text);
            }
        }
        if (!value.whole) {
            break;
        }
    } while (journal.take(','));
    return sheet;
}

} // namespace roadbook
