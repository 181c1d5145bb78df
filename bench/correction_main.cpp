// The correction of a zone of 2001 landmarks through the real main window, against the floor
// of putting the same corrected list into Memo3, alternating, in the same run.
#include "app/FAIREZR.h"
#include "app/french_user_interface.h"
#include "app/shell/application.h"
#include "bench/bench_report.h"
#include "bench/quiet_size_hints.h"
#include "bench/silent_dialogs.h"
#include "bench/silent_hid_access.h"
#include "bench/statistics.h"
#include "bench/timed_run.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

namespace {

constexpr int kLandmarks = 2001;
constexpr int kRuns = 41;
constexpr double kRatioTarget = 1.3;
// Beyond the last landmark, which lies at 74012.
const QString kTrueLength = QStringLiteral("75000");

// Landmarks every 37 m from 12 m: five-digit lines, the last at 74012.
QString measuredList() {
    QString list;
    for (int landmark = 0; landmark < kLandmarks; ++landmark) {
        // Padded with zeros to five digits: 00012, 00049, 00086 and so on, so every line has the
        // same length.
        list += QStringLiteral("%1\n").arg(12 + 37 * landmark, 5, 10, QLatin1Char('0'));
    }
    return list;
}

// Finds a child by object name and type. It gives null when either does not match, which main
// checks for all five controls before using one.
template <typename Control> Control* control(QWidget& window, const char* name) {
    return window.findChild<Control*>(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char** argv) {
    dropSizeHintWarnings();
    QApplication qtApplication(argc, argv);
    setUpFrenchUserInterface(qtApplication);
    // The window holds on to what it is given here, so it is declared last and destroyed first,
    // before the dialogs, the HID access and the application.
    SilentDialogs dialogs;
    SilentHidAccess hid;
    Application application(QApplication::applicationFilePath(), dialogs);
    Tfiche_mere window(application, hid, dialogs);
    window.show();

    bench::printHeading(bench::format("Correction of %d landmarks through the main window (%s platform); "
                                      "median of %d runs",
                                      kLandmarks, qPrintable(QApplication::platformName()), kRuns));
    auto* measured = control<QPlainTextEdit>(window, "Memo1");
    auto* corrected = control<QPlainTextEdit>(window, "Memo3");
    auto* trueLength = control<QLineEdit>(window, "ed_longueur_zr");
    auto* save = control<QPushButton>(window, "enregistrerfichier");
    auto* correct = control<QPushButton>(window, "corriger");
    // A renamed control ends the benchmark with a message here instead of a null pointer further
    // down.
    if (measured == nullptr || corrected == nullptr || trueLength == nullptr || save == nullptr ||
        correct == nullptr) {
        bench::printFailure(
            "the main window lacks Memo1, Memo3, ed_longueur_zr, corriger or enregistrerfichier");
        return 1;
    }
    measured->setPlainText(measuredList());
    trueLength->setText(kTrueLength);
    settle();

    // A first correction gives the floor its text and shows that every line is valid.
    window.corrigerClick(correct);
    const QString correctedList = corrected->toPlainText();
    // Three signs of success: no message was shown, saving is enabled and all 2001 landmarks were
    // counted. The message count is not reset afterwards, so one message in any later run fails
    // the benchmark too.
    if (dialogs.messages != 0 || !save->isEnabled() || window.landmarkCount() != kLandmarks) {
        bench::printFailure(bench::format("the correction failed: %d messages, landmark count %d",
                                          dialogs.messages, window.landmarkCount()));
        return 1;
    }

    std::vector<double> correctionTimes;
    std::vector<double> floorTimes;
    for (int run = 0; run < kRuns; ++run) {
        // Both variants start from an empty Memo3, so neither gains or loses by having old text to
        // replace. The settle calls stand outside timed, which keeps their cost out of both
        // figures.
        corrected->clear();
        settle();
        correctionTimes.push_back(timed([&] { window.corrigerClick(correct); }));
        // Compared after the timing. A run that gave another list would have done other work than
        // the floor, and the ratio would mean nothing.
        if (dialogs.messages != 0 || corrected->toPlainText() != correctedList) {
            bench::printFailure("a timed correction did not give the first one's list");
            return 1;
        }
        settle();
        corrected->clear();
        settle();
        // The least the correction could cost: showing its finished text, with no reading or
        // computing. Taking it in the same loop spreads any drift of the machine over both series.
        floorTimes.push_back(timed([&] { corrected->setPlainText(correctedList); }));
        settle();
    }
    // With an odd number of runs the median is one measured time, and a few slow runs do not move
    // it much.
    const double correctionTime = bench::median(correctionTimes);
    const double floorTime = bench::median(floorTimes);
    const double ratio = correctionTime / floorTime;
    bench::printRow("corrigerClick (read, correct, fill Memo3)", bench::format("%7.2f ms", correctionTime));
    bench::printRow("floor: Memo3->setPlainText(same lines)", bench::format("%7.2f ms", floorTime));
    bench::printRow("ratio of times", bench::format("%.2fx", ratio));
    // A correction of 12 ms over a floor of 10 ms gives 1.20x and meets the target; 14 ms gives
    // 1.40x and misses it.
    bench::printVerdict(ratio <= kRatioTarget, bench::format("at most %.1fx the floor's time", kRatioTarget));
    // A missed target still exits with 0; 1 is kept for a benchmark that could not measure.
    return 0;
}
