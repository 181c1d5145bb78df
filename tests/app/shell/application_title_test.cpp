/*
 * Checks two text functions against tables of cases. One turns the program's path into a title,
 * the other finishes a message with a full stop where its last character calls for one. Both
 * tables share TextCase, whose bytes are read as UTF-8 and compared as UTF-8 again, so accents
 * count.
 */
#include "app/shell/application_title.h"
#include "app/shell/error_box_text.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    const char* input;
    const char* expected;
};

class ApplicationTitle : public testing::TestWithParam<TextCase> {};

TEST_P(ApplicationTitle, ComesFromTheProgramFileName) {
    EXPECT_EQ(applicationTitleFromPath(QString::fromUtf8(GetParam().input)).toStdString(),
              GetParam().expected);
}

// The folder goes at the last slash of either kind, the name is cut at its first full stop, and
// what follows the first letter is lower-cased: FAIREZR.EXE gives FAIREZR, then Fairezr. Dots in
// folders do not cut, and a name that begins with a dot leaves nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, ApplicationTitle,
    testing::Values(TextCase{"linux_program", "/work/build/bin/fairezr", "fairezr"},
                    TextCase{"windows_program_upper_case", "C:\\Programmes\\FAIREZR\\FAIREZR.EXE", "Fairezr"},
                    TextCase{"windows_path_with_forward_slashes", "C:/FAIREZR/Fairezr.exe", "Fairezr"},
                    TextCase{"cut_at_first_full_stop", "/opt/fairezr.v2.exe", "fairezr"},
                    TextCase{"simulator", "/usr/bin/fairezr-sim", "fairezr-sim"},
                    TextCase{"first_letter_kept_lower_case", "/usr/bin/mESURE", "mesure"},
                    TextCase{"first_letter_kept_upper_case", "/usr/bin/ROADBOOK", "Roadbook"},
                    TextCase{"accented_first_letter_kept", "/usr/bin/\xC3\xA9TAPE", "\xC3\xA9tape"},
                    TextCase{"no_folder", "ZR.exe", "Zr"},
                    TextCase{"folder_with_dots", "/home/x.y/bin/roadbook", "roadbook"},
                    TextCase{"name_starting_with_dot", "/usr/bin/.hidden", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

class ErrorBoxText : public testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxText, AddsAFullStopAfterACharacterThatComesAfterIt) {
    EXPECT_EQ(errorBoxText(QString::fromUtf8(GetParam().input)).toStdString(), GetParam().expected);
}

// What decides is the last character's code against that of the full stop, 0x2E. A slash is 0x2F,
// so "/tmp/" gains a stop; a hyphen is 0x2D and a comma 0x2C, so they gain none, nor does the stop
// itself. Empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxText,
    testing::Values(TextCase{"letter", "Erreur d'écriture dans le flux", "Erreur d'écriture dans le flux."},
                    TextCase{"file_name_last", "Impossible de créer le fichier /tmp/zr.txt",
                             "Impossible de créer le fichier /tmp/zr.txt."},
                    TextCase{"digit", "Code 5", "Code 5."},
                    TextCase{"slash_comes_after_full_stop", "Dossier /tmp/", "Dossier /tmp/."},
                    TextCase{"accented_letter", "Déjà fermé", "Déjà fermé."},
                    TextCase{"full_stop_itself", "Fini.", "Fini."},
                    TextCase{"exclamation_mark", "Fini !", "Fini !"},
                    TextCase{"comma_comes_before", "Fini,", "Fini,"},
                    TextCase{"hyphen_comes_before", "Fini -", "Fini -"},
                    TextCase{"space_comes_before", "Fini ", "Fini "}, TextCase{"empty", "", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

} // namespace
