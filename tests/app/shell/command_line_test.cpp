/*
 * Checks the path from a program's arguments to what it does with them. readCommandLine sorts the
 * arguments into a request to run, to show help or the version, or a refusal with its reason;
 * answerCommandLine prints the answer and gives an exit status, or none if the program is to run.
 * Arguments meant for Qt are kept apart from the program's own, and QtCommandLine lays them out as
 * argc and argv.
 */
#include "app/shell/command_line.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Two programs that differ in their own options: the first has none, the second has one that takes
// a value. The same "--script a" is therefore refused by the first and accepted by the second.
const CommandLineProgram kPlain{"fairezr", "Le programme.", {}};
const CommandLineProgram kWithScript{
    "fairezr-sim", "Le simulateur.", {{"--script", "FICHIER", "joue FICHIER"}}};

using Kind = CommandLineRequest::Kind;

struct ReadCase {
    const char* name;
    // Points at one of the two constants above, which last as long as the cases do.
    const CommandLineProgram* program;
    std::vector<std::string> arguments;
    Kind kind;
    std::vector<std::string> ownArguments;
    std::vector<std::string> qtArguments;
    // Empty unless the request is refused. It is compared for every kind, so a request that is
    // granted must carry no reason.
    std::string refusal;
};

class ReadCommandLine : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCommandLine, TellsWhatTheArgumentsAsk) {
    const ReadCase& c = GetParam();
    const CommandLineRequest request = readCommandLine(*c.program, c.arguments);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.refusal, c.refusal);
    // The two lists count only when the program is to run. For the other kinds the empty lists in
    // the table are fillers, as in the case where "--script a" is read before "-h".
    if (c.kind == Kind::Run) {
        EXPECT_EQ(request.ownArguments, c.ownArguments);
        EXPECT_EQ(request.qtArguments, c.qtArguments);
    }
}

// Arguments are taken from left to right and the first that settles the matter wins: "-v --help"
// asks for the version, and "--verbose --help" is refused before help is seen. The argument after
// an option that takes a value belongs to it, so "-" passes as the value of "--script". An
// unexpected argument is called an unknown option if it starts with a hyphen, as "-x" does, and an
// extra argument if not, as "zone.txt".
INSTANTIATE_TEST_SUITE_P(
    Arguments, ReadCommandLine,
    testing::Values(
        ReadCase{"nothing_runs", &kPlain, {}, Kind::Run, {}, {}, ""},
        ReadCase{"help", &kPlain, {"--help"}, Kind::Help, {}, {}, ""},
        ReadCase{"help_short", &kPlain, {"-h"}, Kind::Help, {}, {}, ""},
        ReadCase{"version", &kPlain, {"--version"}, Kind::Version, {}, {}, ""},
        ReadCase{"version_short", &kPlain, {"-v"}, Kind::Version, {}, {}, ""},
        ReadCase{"first_of_help_and_version_wins", &kPlain, {"-v", "--help"}, Kind::Version, {}, {}, ""},
        ReadCase{"help_after_an_own_option", &kWithScript, {"--script", "a", "-h"}, Kind::Help, {}, {}, ""},
        ReadCase{
            "unknown_option", &kPlain, {"--verbose"}, Kind::Refused, {}, {}, "option inconnue « --verbose »"},
        ReadCase{"unknown_short_option", &kPlain, {"-x"}, Kind::Refused, {}, {}, "option inconnue « -x »"},
        ReadCase{"an_option_with_its_value_joined_is_unknown",
                 &kWithScript,
                 {"--script=a"},
                 Kind::Refused,
                 {},
                 {},
                 "option inconnue « --script=a »"},
        ReadCase{
            "extra_argument", &kPlain, {"zone.txt"}, Kind::Refused, {}, {}, "argument en trop « zone.txt »"},
        ReadCase{"refusal_before_help",
                 &kPlain,
                 {"--verbose", "--help"},
                 Kind::Refused,
                 {},
                 {},
                 "option inconnue « --verbose »"},
        ReadCase{"another_program_s_option",
                 &kPlain,
                 {"--script", "a"},
                 Kind::Refused,
                 {},
                 {},
                 "option inconnue « --script »"},
        ReadCase{"own_option_with_its_value",
                 &kWithScript,
                 {"--script", "zone.script"},
                 Kind::Run,
                 {"--script", "zone.script"},
                 {},
                 ""},
        ReadCase{"own_option_reading_standard_input",
                 &kWithScript,
                 {"--script", "-"},
                 Kind::Run,
                 {"--script", "-"},
                 {},
                 ""},
        ReadCase{"own_option_without_its_value",
                 &kWithScript,
                 {"--script"},
                 Kind::Refused,
                 {},
                 {},
                 "il manque FICHIER après « --script »"},
        ReadCase{"own_option_twice",
                 &kWithScript,
                 {"--script", "a", "--script", "b"},
                 Kind::Refused,
                 {},
                 {},
                 "option donnée deux fois « --script »"},
        ReadCase{"extra_argument_after_an_own_option",
                 &kWithScript,
                 {"--script", "a", "b"},
                 Kind::Refused,
                 {},
                 {},
                 "argument en trop « b »"},
        ReadCase{"session_manager_s_restart_goes_on_to_qt",
                 &kPlain,
                 {"-session", "10d4f_1"},
                 Kind::Run,
                 {},
                 {"-session", "10d4f_1"},
                 ""},
        ReadCase{"session_and_own_option",
                 &kWithScript,
                 {"-session", "id", "--script", "-"},
                 Kind::Run,
                 {"--script", "-"},
                 {"-session", "id"},
                 ""},
        ReadCase{"session_without_its_identifier",
                 &kPlain,
                 {"-session"},
                 Kind::Refused,
                 {},
                 {},
                 "il manque l'identifiant de session après « -session »"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct Answer {
    // 0 after help or the version, 2 after a refusal, and empty when nothing was answered and the
    // program should go on.
    std::optional<int> status;
    std::string out;
    std::string errors;
};

// Reads and answers in one go, with string streams in place of the standard ones so that each can
// be checked apart. The same program goes to both calls, since the usage text must list the
// options the reading accepted. The fixed "1.2.3" is what the version test looks for.
Answer answer(const CommandLineProgram& program, const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream errors;
    const std::optional<int> status =
        answerCommandLine(program, readCommandLine(program, arguments), "1.2.3", out, errors);
    return {status, out.str(), errors.str()};
}

TEST(AnswerCommandLine, HelpListsEveryOptionOnStandardOutput) {
    const Answer help = answer(kWithScript, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    // The program's own options come before the two common ones, in the usage line and in the
    // list. Descriptions line up behind the longest entry and two spaces: "--script FICHIER" has
    // 16 characters, so "-h, --help", with 10, is followed by 8 spaces.
    EXPECT_EQ(help.out, "Utilisation : fairezr-sim [--script FICHIER] [-h | --help] [-v | --version]\n"
                        "Le simulateur.\n"
                        "\n"
                        "  --script FICHIER  joue FICHIER\n"
                        "  -h, --help        affiche cette aide et quitte\n"
                        "  -v, --version     affiche la version et quitte\n");
}

TEST(AnswerCommandLine, VersionIsTheBuildsOnStandardOutput) {
    const Answer version = answer(kPlain, {"-v"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "fairezr, version 1.2.3\n");
    EXPECT_EQ(version.errors, "");
}

TEST(AnswerCommandLine, RefusalSaysWhyWithTheUsageOnStandardError) {
    const Answer refused = answer(kPlain, {"--verbose"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    // The reason, the usage and a pointer to the help, and nothing on standard output, where a
    // caller may be collecting results.
    EXPECT_EQ(refused.errors, "fairezr : option inconnue « --verbose »\n"
                              "Utilisation : fairezr [-h | --help] [-v | --version]\n"
                              "« fairezr --help » en dit plus.\n");
}

TEST(AnswerCommandLine, RunPrintsNothing) {
    const Answer run = answer(kWithScript, {"--script", "-"});
    // An empty status is not 0: a status of 0 would mean that the program has already answered and
    // can end.
    EXPECT_EQ(run.status, std::nullopt);
    EXPECT_EQ(run.out + run.errors, "");
}

TEST(QtCommandLine, IsTheProgramThenTheArguments) {
    QtCommandLine qt("/usr/bin/fairezr", {"-session", "id"});
    // The program's path counts as an argument, so two arguments make 3. A wrong count stops the
    // test before argv is read by index.
    ASSERT_EQ(qt.argc(), 3);
    EXPECT_STREQ(qt.argv()[0], "/usr/bin/fairezr");
    EXPECT_STREQ(qt.argv()[1], "-session");
    EXPECT_STREQ(qt.argv()[2], "id");
    // A null pointer follows the last argument, as in the argv that main() receives.
    EXPECT_EQ(qt.argv()[3], nullptr);
}

} // namespace
