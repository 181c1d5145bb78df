/*
 * Checks that a sheet of four texts, written as a JSON journal by zoneJournalBytes(), comes back
 * from readZoneJournal() character for character, and that a broken journal is told apart from a
 * good one. The bytes under test come from the writer, whole, cut or altered, or are put together
 * by hand where the writer would not produce them. A reading carries both a damage verdict and a
 * sheet, and both matter: an incomplete journal can still give back the whole lines that precede
 * its damage.
 */
#include "roadbook/zone_journal_format.h"

#include <gtest/gtest.h>
#include <ostream>
#include <QByteArray>
#include <QString>
#include <utility>

namespace roadbook {

// Readable failure messages for the sheets compared below.
void PrintTo(const SheetTexts& sheet, std::ostream* stream) {
    for (const QString* text :
         {&sheet.measuredList, &sheet.commentList, &sheet.correctedList, &sheet.trueLength}) {
        *stream << '"' << text->toStdString() << "\" ";
    }
}

namespace {

using namespace Qt::StringLiterals;

// Three landmarks of a zone of 2100 m, corrected.
SheetTexts correctedZone() {
    // The corrected distances are the measured ones times 2100 / 2000, cut to whole metres: 412 ×
    // 1.05 = 432.6 gives 00432, and 1375 × 1.05 = 1443.75 gives 01443.
    return {"00412\n01375\n02000\n", u"POTEAU\nBORNE INCENDIE\nrocher à droite\n"_s, "00432\n01443\n02100\n",
            "2100"};
}

// Every UTF-16 code unit, lone surrogates and noncharacters included, in one text.
QString everyCodeUnit() {
    QString text;
    // The counter must be wider than a code unit: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        // In ascending order U+DBFF is followed by U+DC00, and those two form one valid pair; the
        // other 2046 surrogates stand alone.
        text += QChar(static_cast<char16_t>(unit));
    }
    return text;
}

struct RoundTripCase {
    const char* name;
    SheetTexts sheet;
};

std::ostream& operator<<(std::ostream& stream, const RoundTripCase& row) {
    return stream << row.name;
}

// These texts hold what a decoder or a parser tends to change: CRLF, U+0000, a byte order mark at
// the start. The _s literals keep their length, so the text that starts with \0 is not cut there.
// The row with U+FFFD must read as undamaged, so the reader cannot take that character alone as
// proof of bad bytes.
const RoundTripCase kRoundTripCases[] = {
    {"CorrectedZone", correctedZone()},
    {"NothingButTheLength", {"", "", "", "2100"}},
    {"NoBreakSpacesAndCrLf",
     {u"00412\u00A0\r\n01375\r\n"_s, u"BORNE\u00A0INCENDIE\r\n\r\n"_s, "\r\n", u"\u00A02100\r\n"_s}},
    {"ListsEditedByHandWithoutFinalBreak", {"00412\n\n   \n01375", "POTEAU\n\n", "00432", " 2100 "}},
    {"ControlCharactersAndQuotes",
     {QString(u"\0\t\x1A\x7F"_s), "\"guillemets\" \\ barre /", "{\"Memo1\": 1}", "$3E8"}},
    {"BeyondTheFirstPlaneAndSeparators",
     {u"\U0001F6A9 drapeau\n"_s, u"ligne\u2028même\u2029paragraphe\n"_s, u"\uFFFD\uFFFE"_s, u"٢١٠٠"_s}},
    {"ByteOrderMarksAtTheStartOfATextAndInside",
     {u"\uFEFF00412\n"_s, u"\uFEFF\uFEFF"_s, u"a\uFEFF"_s, u"\uFEFF"_s}},
    {"EveryCodeUnit", {everyCodeUnit(), everyCodeUnit(), everyCodeUnit(), everyCodeUnit()}},
};

class JournalRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(JournalRoundTripTest, GivesBackEveryCharacter) {
    const JournalReading reading = readZoneJournal(zoneJournalBytes(GetParam().sheet));
    EXPECT_EQ(reading.damage, JournalDamage::None);
    EXPECT_EQ(reading.sheet, GetParam().sheet);
}

INSTANTIATE_TEST_SUITE_P(Table, JournalRoundTripTest, testing::ValuesIn(kRoundTripCases),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// A round trip would still pass if writer and reader changed a key together. These checks on the
// raw bytes fail then, which guards the journals written before such a change.
TEST(JournalFormatTest, IsUtf8JsonThatNamesItsFormatAndVersion) {
    const QByteArray bytes = zoneJournalBytes({u"00412\n"_s, u"rocher à droite\u00A0\n"_s, "", "2100"});
    EXPECT_TRUE(bytes.contains("\"format\": \"FAIREZR zone journal\""));
    EXPECT_TRUE(bytes.contains("\"version\": 1"));
    EXPECT_TRUE(bytes.contains("\"Memo1\": \"00412\\n\""));
    // Letters are UTF-8 bytes, not escapes: the file reads in any editor.
    EXPECT_TRUE(bytes.contains("\"Memo2\": \"rocher \xC3\xA0 droite\xC2\xA0\\n\""));
    EXPECT_TRUE(bytes.contains("\"Memo3\": \"\""));
    EXPECT_TRUE(bytes.contains("\"ed_longueur_zr\": \"2100\""));
}

// A journal cut anywhere is either refused or, when only the final line break is gone, whole.
TEST(JournalFormatTest, CutAnywhereIsNeverReadAsAnotherSheet) {
    const SheetTexts sheet = correctedZone();
    const QByteArray bytes = zoneJournalBytes(sheet);
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        const JournalReading reading = readZoneJournal(bytes.first(length));
        if (reading.damage == JournalDamage::None) {
            EXPECT_EQ(reading.sheet, sheet) << "cut after " << length << " bytes";
        }
        // An undamaged reading is allowed only when the bytes cut off are all white space, such as
        // a line break after the closing brace.
        EXPECT_TRUE(reading.damage != JournalDamage::None || bytes.sliced(length).trimmed().isEmpty())
            << "cut after " << length << " bytes";
    }
}

struct DamageCase {
    const char* name;
    QByteArray bytes;
    JournalDamage damage;
    const char* text;
};

std::ostream& operator<<(std::ostream& stream, const DamageCase& row) {
    return stream << row.name;
}

// A journal with a comment of one accented letter, cut between the letter's two bytes.
QByteArray cutInsideALetter() {
    // à is C3 A0 in UTF-8, so the + 1 keeps C3 and drops A0. Were the letter escaped, indexOf()
    // would give -1 and the result would be empty, which fails the row as Empty instead of
    // Incomplete.
    const QByteArray bytes = zoneJournalBytes({"", "à", "", ""});
    return bytes.first(bytes.indexOf("\xC3\xA0") + 1);
}

// A journal whose fields are `fields`, between the braces of a JSON object.
QByteArray journalWith(const QByteArray& fields) {
    return "{" + fields + "}";
}

// Has no comma at its end, so it goes last between the braces. In the raw string \n stays two
// characters, the escape that JSON needs. Both constants stand above kDamageCases because the
// table is built from them and the globals of one file are initialised in order.
const QByteArray kFourTexts = R"("Memo1": "00412\n", "Memo2": "POTEAU\n", "Memo3": "", "ed_longueur_zr": "")";
const QByteArray kVersion1 = R"("format": "FAIREZR zone journal", "version": 1, )";

// The rows fix how a verdict is reached. Bytes that are no complete JSON are Incomplete, plain
// text included. Well-formed JSON without the right format name is NotAJournal. The right name
// with another version number is OtherVersion, even with all four texts present. With name and
// version right, a text that is missing or not a string is Incomplete again, and so is a version
// given in quotes.
const DamageCase kDamageCases[] = {
    {"NoByteAtAll", "", JournalDamage::Empty, "le fichier est vide"},
    {"CutInTheMiddle", zoneJournalBytes(correctedZone()).first(100), JournalDamage::Incomplete,
     "le fichier est incomplet ou abîmé"},
    {"CutInsideALetter", cutInsideALetter(), JournalDamage::Incomplete, "le fichier est incomplet ou abîmé"},
    {"ZerosAfterAPowerCut", QByteArray(4096, '\0'), JournalDamage::Incomplete,
     "le fichier est incomplet ou abîmé"},
    {"BytesThatAreNotUtf8",
     journalWith(kVersion1 +
                 "\"Memo1\": \"\xFF\xFE\", \"Memo2\": \"\", \"Memo3\": \"\", \"ed_longueur_zr\": \"\""),
     JournalDamage::Incomplete, "le fichier est incomplet ou abîmé"},
    {"ATextIsMissing", journalWith(kVersion1 + R"("Memo1": "00412\n", "Memo2": "", "Memo3": "")"),
     JournalDamage::Incomplete, "le fichier est incomplet ou abîmé"},
    {"ATextIsANumber",
     journalWith(kVersion1 + R"("Memo1": 412, "Memo2": "", "Memo3": "", "ed_longueur_zr": "")"),
     JournalDamage::Incomplete, "le fichier est incomplet ou abîmé"},
    {"TheVersionIsText", journalWith(R"("format": "FAIREZR zone journal", "version": "1", )" + kFourTexts),
     JournalDamage::Incomplete, "le fichier est incomplet ou abîmé"},
    {"PlainText", "00432 POTEAU\r\n01443 BORNE INCENDIE\r\n", JournalDamage::Incomplete,
     "le fichier est incomplet ou abîmé"},
    {"AnArray", "[\"00412\"]", JournalDamage::NotAJournal, "le fichier n'est pas un journal de zone"},
    {"NoFormatName", journalWith(R"("version": 1, )" + kFourTexts), JournalDamage::NotAJournal,
     "le fichier n'est pas un journal de zone"},
    {"AnotherFormat", journalWith(R"("format": "road book", "version": 1, )" + kFourTexts),
     JournalDamage::NotAJournal, "le fichier n'est pas un journal de zone"},
    {"ALaterVersion", journalWith(R"("format": "FAIREZR zone journal", "version": 2, )" + kFourTexts),
     JournalDamage::OtherVersion, "le journal est de la version 2, ce programme lit la version 1"},
    {"AnEarlierVersion", journalWith(R"("format": "FAIREZR zone journal", "version": 0, )" + kFourTexts),
     JournalDamage::OtherVersion, "le journal est de la version 0, ce programme lit la version 1"},
};

class JournalDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(JournalDamageTest, IsFoundAndToldInFrench) {
    const JournalReading reading = readZoneJournal(GetParam().bytes);
    EXPECT_EQ(reading.damage, GetParam().damage);
    // The text needs the whole reading and not just the verdict, since for OtherVersion it quotes
    // the version found.
    EXPECT_EQ(journalDamageText(reading), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, JournalDamageTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// What is still read of a damaged journal: the lists up to the damage, in whole lines.
struct SalvageCase {
    const char* name;
    QByteArray bytes;
    SheetTexts salvaged;
};

std::ostream& operator<<(std::ostream& stream, const SalvageCase& row) {
    return stream << row.name;
}

// The corrected zone's journal, cut right after `text`'s first appearance.
QByteArray cutAfter(const QByteArray& text) {
    const QByteArray bytes = zoneJournalBytes(correctedZone());
    // The text must be spelled as the journal's bytes are, quotes and escapes included: "2100" in
    // its quotes finds the length, not the 02100 of the corrected list.
    return bytes.first(bytes.indexOf(text) + text.size());
}

// The corrected zone's journal with a byte in a comment that is no UTF-8.
QByteArray withOneBadByte() {
    return zoneJournalBytes(correctedZone())
        .replace("INCENDIE", "INC\xFF"
                             "NDIE");
}

// The texts are written ahead of the format, so a cut can lose the format and still leave all four
// (CutBeforeTheFormat). An unfinished last line is dropped: 00412\n013 gives 00412\n. A cut length
// gives nothing, as 21 would be another distance than 2100. When the format or version can still
// be read and is another one, nothing is salvaged, whatever text came before it.
const SalvageCase kSalvageCases[] = {
    {"CutInsideTheMeasuredList", cutAfter("00412\\n013"), {"00412\n", "", "", ""}},
    {"CutInsideTheComments", cutAfter("BORNE INC"), {"00412\n01375\n02000\n", "POTEAU\n", "", ""}},
    {"CutInsideAnEscape", cutAfter("POTEAU\\"), {"00412\n01375\n02000\n", "", "", ""}},
    {"CutInsideTheLength",
     cutAfter("\"ed_longueur_zr\": \"21"),
     {"00412\n01375\n02000\n", u"POTEAU\nBORNE INCENDIE\nrocher à droite\n"_s, "00432\n01443\n02100\n", ""}},
    {"CutBeforeTheFormat", cutAfter("\"2100\""), correctedZone()},
    {"OneCommentWithAByteThatIsNotUtf8",
     withOneBadByte(),
     {"00412\n01375\n02000\n", u"POTEAU\nBORNE INC\uFFFDNDIE\nrocher à droite\n"_s, "00432\n01443\n02100\n",
      "2100"}},
    {"AnotherFormatCutShort", R"({"Memo1": "00412\n", "format": "road book", "vers)", {}},
    {"AnotherVersionCutShort",
     R"({"Memo1": "00412\n", "format": "FAIREZR zone journal", "version": 2, ")",
     {}},
    {"ZerosAfterAPowerCut", QByteArray(4096, '\0'), {}},
    {"PlainText", "00432 POTEAU\r\n01443 BORNE INCENDIE\r\n", {}},
};

class JournalSalvageTest : public testing::TestWithParam<SalvageCase> {};

TEST_P(JournalSalvageTest, GivesBackTheListsUpToTheDamage) {
    const JournalReading reading = readZoneJournal(GetParam().bytes);
    EXPECT_EQ(reading.damage, JournalDamage::Incomplete);
    EXPECT_EQ(reading.sheet, GetParam().salvaged);
}

INSTANTIATE_TEST_SUITE_P(Table, JournalSalvageTest, testing::ValuesIn(kSalvageCases),
                         [](const testing::TestParamInfo<SalvageCase>& info) { return info.param.name; });

// Whole lines of the lists written, in their places, and nothing else, wherever it is cut.
TEST(JournalSalvageTest, ACutAnywhereGivesBackWholeLinesOfWhatWasWritten) {
    const SheetTexts sheet = correctedZone();
    const QByteArray bytes = zoneJournalBytes(sheet);
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        const SheetTexts salvaged = readZoneJournal(bytes.first(length)).sheet;
        for (const auto& [read, written] : {std::pair{&salvaged.measuredList, &sheet.measuredList},
                                            std::pair{&salvaged.commentList, &sheet.commentList},
                                            std::pair{&salvaged.correctedList, &sheet.correctedList}}) {
            // Being a prefix is not enough, as 00412\n013 is one too; the final break is what
            // rules out a shortened distance.
            EXPECT_TRUE(written->startsWith(*read) && (read->isEmpty() || read->endsWith(u'\n')))
                << "cut after " << length << " bytes: " << read->toStdString();
        }
        EXPECT_TRUE(salvaged.trueLength.isEmpty() || salvaged.trueLength == sheet.trueLength)
            << "cut after " << length << " bytes";
    }
}

// The control for the damage table: kVersion1 and kFourTexts together make a good journal, so a
// row built from them is refused for what it changes.
TEST(JournalDamageTest, TheFourTextsOfAGoodJournalReadBack) {
    const JournalReading reading = readZoneJournal(journalWith(kVersion1 + kFourTexts));
    EXPECT_EQ(reading.damage, JournalDamage::None);
    EXPECT_EQ(reading.sheet, (SheetTexts{"00412\n", "POTEAU\n", "", ""}));
    EXPECT_TRUE(journalDamageText(reading).isEmpty());
}

} // namespace
} // namespace roadbook
