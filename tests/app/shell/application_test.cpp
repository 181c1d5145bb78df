/*
 * Checks what Application::runHandler does with a handler that throws and with one that returns.
 * Each case throws something different; the test then runs a second handler and looks at what
 * FakeDialogs recorded. The last test runs a handler that simply returns, and also reads the title
 * made from a Windows path.
 */
#include "app/shell/application.h"
#include "app/shell/user_error.h"
#include "tests/app/fake_dialogs.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct EscapedCase {
    // Becomes part of the test's name, so it must be unique and hold letters, digits and
    // underscores alone.
    const char* name;
    std::function<void()> handler;
    const char* errorBoxText;
};

class ApplicationErrorBox : public testing::TestWithParam<EscapedCase> {};

// What escapes a handler is shown in the error box, under the title, and the program goes on.
TEST_P(ApplicationErrorBox, ShowsWhatEscapedAHandler) {
    FakeDialogs dialogs;
    Application application(QStringLiteral("/usr/bin/fairezr"), dialogs);
    bool ranOn = false;
    application.runHandler(GetParam().handler);
    application.runHandler([&ranOn] { ranOn = true; });
    EXPECT_TRUE(ranOn);
    // Counted after both handlers: one box in all, so the second added none. A wrong count must
    // stop the test here, since front() needs an element.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.front().kind.toStdString(), "error");
    EXPECT_EQ(dialogs.shown.front().caption.toStdString(), "fairezr");
    EXPECT_EQ(dialogs.shown.front().text.toStdString(), GetParam().errorBoxText);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, ApplicationErrorBox,
    testing::Values(
        EscapedCase{"user_error_as_it_stands",
                    [] { throw UserError(QStringLiteral("Impossible de créer le fichier /tmp/zr.txt")); },
                    "Impossible de créer le fichier /tmp/zr.txt."},
        EscapedCase{"user_error_ending_in_a_full_stop", [] { throw UserError(QStringLiteral("Fini.")); },
                    "Fini."},
        EscapedCase{"standard_exception_by_its_text", [] { throw std::runtime_error("Disque plein"); },
                    "Disque plein."},
        EscapedCase{"anything_else", [] { throw 5; }, "Erreur inconnue."}),
    [](const testing::TestParamInfo<EscapedCase>& info) { return info.param.name; });

TEST(Application, HandlerThatReturnsShowsNothing) {
    FakeDialogs dialogs;
    Application application(QStringLiteral("C:\\FAIREZR\\FAIREZR.EXE"), dialogs);
    application.runHandler([] {});
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(application.title().toStdString(), "Fairezr");
}

} // namespace
