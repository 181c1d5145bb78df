/*
 * Pins the checks made before a ZR is written: checkZrExport() refuses a sheet that is empty,
 * changed since its correction or longer than a correction covers, while unequalListsQuestion()
 * only asks, when distances and comments differ in line count. Both work on plain text, so a row
 * holds nothing but lists and the expected answer. They treat empty lines at the end differently:
 * the first ignores them, the second counts them. The French wording is compared in full, so
 * changing a sentence means changing it here too.
 */
#include "roadbook/distance_correction.h"
#include "roadbook/zr_export_check.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <QString>

namespace roadbook {
namespace {

// `count` five-digit landmarks, each followed by a line break.
QString landmarks(int count) {
    QString list;
    for (int line = 0; line < count; ++line) {
        list += QString::number(line + 1).rightJustified(5, u'0') + u'\n';
    }
    return list;
}

// correctedFrom is the measured text that the last correction worked on, or nothing when there was
// none or it failed; the check compares it with the measured text as it stands now.
struct ExportCheckCase {
    const char* name;
    QString measured;
    std::optional<QString> correctedFrom;
    std::optional<ZrExportRefusal> refusal; // nothing: the sheet may be written
};

std::ostream& operator<<(std::ostream& stream, const ExportCheckCase& row) {
    return stream << row.name;
}

const ExportCheckCase kExportCheckCases[] = {
    {"CorrectedAsItStands", "00412\n01375\n", "00412\n01375\n", std::nullopt},
    {"EmptyLineTypedAtTheEnd", "00412\n01375\n\n", "00412\n01375\n", std::nullopt},
    {"LastLineBreakRemoved", "00412\n01375", "00412\n01375\n", std::nullopt},
    {"JustCorrected2001", landmarks(2001), landmarks(2001), std::nullopt},
    {"EmptyLinesAfter2001", landmarks(2001) + "\n\n", landmarks(2001), std::nullopt},

    {"EmptySheetAfterAnExport", "", "00412\n01375\n", ZrExportRefusal::NoLandmark},
    {"OnlyEmptyLines", "\n\n\n", "\n\n\n", ZrExportRefusal::NoLandmark},
    {"NeverCorrected", "00412\n", std::nullopt, ZrExportRefusal::NotCorrected},
    {"LastCorrectionFailed", "00412\n12a45\n", std::nullopt, ZrExportRefusal::NotCorrected},

    {"LandmarksAfterTheCorrection", "00412\n01375\n02000\n02010\n", "00412\n01375\n02000\n",
     ZrExportRefusal::NotCorrected},
    {"LineEditedAfterTheCorrection", "00412\n01385\n", "00412\n01375\n", ZrExportRefusal::NotCorrected},
    {"LineRemovedAfterTheCorrection", "00412\n", "00412\n01375\n", ZrExportRefusal::NotCorrected},
    {"EmptyLineInsertedAfterTheCorrection", "00412\n\n01375\n", "00412\n01375\n",
     ZrExportRefusal::NotCorrected},
    {"LandmarkAfterTheEmptyLineTypedAtTheEnd", "00412\n\n01375\n", "00412\n\n",
     ZrExportRefusal::NotCorrected},

    {"LandmarkAfter2001", landmarks(2002), landmarks(2001) + "00002\n", ZrExportRefusal::BeyondCorrection},
    {"LandmarkAfterEmptyLinesAfter2001", landmarks(2001) + "\n\n00001\n", landmarks(2001),
     ZrExportRefusal::BeyondCorrection},
    {"LineOfSpacesAfter2001", landmarks(2001) + "   \n", landmarks(2001), ZrExportRefusal::BeyondCorrection},
};

class ExportCheckTest : public testing::TestWithParam<ExportCheckCase> {};

TEST_P(ExportCheckTest, RefusesWhatWouldLoseLandmarks) {
    const ExportCheckCase& row = GetParam();
    std::optional<QStringView> correctedFrom;
    if (row.correctedFrom) {
        // The view points into the row's own string, which lives until the test ends.
        correctedFrom = *row.correctedFrom;
    }
    const fairezr::Result<void, ZrExportRefusal> checked = checkZrExport(row.measured, correctedFrom);
    // Stops the test on a mismatch, because failure() below needs a result that did fail.
    ASSERT_EQ(checked.ok(), !row.refusal);
    if (row.refusal) {
        EXPECT_EQ(checked.failure().kind, *row.refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ExportCheckTest, testing::ValuesIn(kExportCheckCases),
                         [](const testing::TestParamInfo<ExportCheckCase>& info) { return info.param.name; });

TEST(ExportRefusalText, SaysWhyInFrench) {
    EXPECT_EQ(zrExportRefusalText(ZrExportRefusal::NoLandmark),
              QStringLiteral("Aucun repère à enregistrer."));
    EXPECT_EQ(zrExportRefusalText(ZrExportRefusal::NotCorrected),
              QStringLiteral("Corrigez les distances avant d'enregistrer la ZR."));
    EXPECT_EQ(
        zrExportRefusalText(ZrExportRefusal::BeyondCorrection),
        QStringLiteral("Une ZR compte au plus 2001 repères : enregistrez les suivants dans une autre ZR."));
}

struct UnequalListsCase {
    const char* name;
    QString measured;
    QString comments;
    std::optional<QString> question;
};

std::ostream& operator<<(std::ostream& stream, const UnequalListsCase& row) {
    return stream << row.name;
}

QString questionFor(int measured, int comments) {
    return QStringLiteral("Les distances et les commentaires n'ont pas le même nombre de lignes (%1 et %2) : "
                          "des commentaires seraient écrits en face d'autres distances. "
                          "Voulez-vous enregistrer la ZR quand même ?")
        .arg(measured)
        .arg(comments);
}

// A final break ends the last line and starts no new one, so POTEAU\nPONT and POTEAU\nPONT\n are
// both two lines. One more break is one more line: 00412\n01375\n\n counts three against two
// comments and brings the question.
const UnequalListsCase kUnequalListsCases[] = {
    {"AsValidated", "00412\n01375\n", "POTEAU\nPONT\n", std::nullopt},
    {"LastCommentEmpty", "00412\n01375\n", "POTEAU\n\n", std::nullopt},
    {"BothEditedWithoutTheLastBreak", "00412\n01375", "POTEAU\nPONT", std::nullopt},
    {"OneEditedWithoutTheLastBreak", "00412\n01375", "POTEAU\nPONT\n", std::nullopt},
    {"MeasuredLineDeletedByHand", "00412\n", "POTEAU\nPONT\n", questionFor(1, 2)},
    {"LineBreakPastedIntoTheComments", "00412\n01375\n", "POT\nEAU\nPONT\n", questionFor(2, 3)},
    {"EmptyCommentAfterAHandEditAddsNoLine", "00412\n01375\n", "POTEAU", questionFor(2, 1)},
    {"EmptyLineTypedAfterTheDistances", "00412\n01375\n\n", "POTEAU\nPONT\n", questionFor(3, 2)},
};

class UnequalListsTest : public testing::TestWithParam<UnequalListsCase> {};

TEST_P(UnequalListsTest, AsksOnlyWhenTheCountsDiffer) {
    const UnequalListsCase& row = GetParam();
    EXPECT_EQ(unequalListsQuestion(row.measured, row.comments), row.question);
}

INSTANTIATE_TEST_SUITE_P(Table, UnequalListsTest, testing::ValuesIn(kUnequalListsCases),
                         [](const testing::TestParamInfo<UnequalListsCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace roadbook
