// How the sheet's work grows with its length: one validation, a correction and an export with
// N lines in the lists, and N validations from an empty sheet, through the real main window on
// Qt's offscreen platform. Every goal is a ratio between sizes of the same run.
#include "app/FAIREZR.h"
#include "app/french_user_interface.h"
#include "app/shell/application.h"
#include "bench/bench_report.h"
#include "bench/quiet_size_hints.h"
#include "bench/silent_dialogs.h"
#include "bench/silent_hid_access.h"
#include "bench/statistics.h"
#include "bench/timed_run.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <vector>

namespace {

const std::vector<int> kSheetSizes = {10, 1000, 2001, 10000, 100000};
// An export writes at most the 2001 landmarks that a correction takes: beyond them the measured
// list holds empty lines (a longer list it refuses), and the comments as many lines.
const std::vector<int> kExportSizes = {10, 1000, 2001, 10000, 100000};
constexpr int kLandmarksAtMost = 2001;
const std::vector<int> kValidationRuns = {1024, 2048, 4096, 8192, 16384, 32768, 65536};
constexpr int kRunsPerSize = 5;
constexpr int kValidationRepeats = 3;
constexpr double kDoublingTarget = 2.2;
// Flat: beyond the 2001 lines a correction reads, more lines may cost at most this much more.
constexpr double kFlatTarget = 1.25;
// Linear: the time per line in the boxes at the largest size at most this many times that at 2001.
constexpr double kLinearTarget = 1.5;

// `lines` landmarks every 7 m from 12 m, five digits each; and as many comments.
QString measuredList(int lines) {
    QString list;
    list.reserve(lines * 6);
    for (int line = 0; line < lines; ++line) {
        list += QStringLiteral("%1\n").arg(12 + 7 * (line % 14000), 5, 10, QLatin1Char('0'));
    }
    return list;
}

QString commentList(int lines) {
    return QStringLiteral("BORNE INCENDIE\n").repeated(lines);
}

// `lines` lines, the first 2001 (at most) landmarks and the rest empty.
QString exportableList(int lines) {
    const int landmarks = std::min(lines, kLandmarksAtMost);
    return measuredList(landmarks) + QStringLiteral("\n").repeated(lines - landmarks);
}

class ScalingRig {
public:
    ScalingRig()
        : application_(QApplication::applicationFilePath(), dialogs_), window_(application_, hid_, dialogs_),
          measured_(control<QPlainTextEdit>("Memo1")), comments_(control<QPlainTextEdit>("Memo2")),
          corrected_(control<QPlainTextEdit>("Memo3")), trueLength_(control<QLineEdit>("ed_longueur_zr")) {
        dialogs_.saveAs = folder_.filePath(QStringLiteral("zone.txt"));
        window_.show();
        settle();
    }

    bool complete() const {
        return measured_ != nullptr && comments_ != nullptr && corrected_ != nullptr &&
               trueLength_ != nullptr;
    }
    int messages() const { return dialogs_.messages + dialogs_.errors; }

    void fill(int lines) { fill(measuredList(lines), lines); }
    // An exportable sheet of `lines` lines in each list.
    void fillExportable(int lines) { fill(exportableList(lines), lines); }
    void fill(const QString& measured, int commentLines) {
        measured_->setPlainText(measured);
        comments_->setPlainText(commentList(commentLines));
        trueLength_->setText(QStringLiteral("100000"));
        settle();
    }

    void empty() {
        measured_->clear();
        comments_->clear();
        corrected_->clear();
        settle();
    }

    double validation() {
        return timed([this] {
            window_.Button1Click(nullptr);
            window_.VALIDERClick(nullptr);
        });
    }
    double validations(int count) {
        return timed([this, count] {
            for (int validation = 0; validation < count; ++validation) {
                window_.Button1Click(nullptr);
                window_.VALIDERClick(nullptr);
            }
        });
    }
    double correction() {
        return timed([this] { window_.corrigerClick(nullptr); });
    }
    double exportZone() {
        return timed([this] { window_.enregistrerfichierClick(nullptr); });
    }

private:
    template <typename Control> Control* control(const char* name) {
        return window_.findChild<Control*>(QString::fromLatin1(name));
    }

    QTemporaryDir folder_;
    SilentDialogs dialogs_;
    SilentHidAccess hid_;
    Application application_;
    Tfiche_mere window_;
    QPlainTextEdit* measured_;
    QPlainTextEdit* comments_;
    QPlainTextEdit* corrected_;
    QLineEdit* trueLength_;
};

// The median of kRunsPerSize runs of `run` at each sheet size, `prepare` before each run.
std::vector<double> mediansBySize(const std::function<void(int)>& prepare, const std::function<double()>& run,
                                  const std::vector<int>& sizes = kSheetSizes) {
    std::vector<double> medians;
    for (const int lines : sizes) {
        std::vector<double> times;
        for (int repeat = 0; repeat < kRunsPerSize; ++repeat) {
            prepare(lines);
            times.push_back(run());
            settle();
        }
        medians.push_back(bench::median(times));
    }
    return medians;
}

std::string timesBySize(const std::vector<double>& medians, const std::vector<int>& sizes = kSheetSizes) {
    std::string row;
    for (std::size_t size = 0; size < medians.size(); ++size) {
        row += bench::format("%s%d: %.3f ms", size == 0 ? "" : "  ", sizes[size], medians[size]);
    }
    return row;
}

std::size_t sizeIndex(int lines, const std::vector<int>& sizes = kSheetSizes) {
    for (std::size_t size = 0; size < sizes.size(); ++size) {
        if (sizes[size] == lines) {
            return size;
        }
    }
    return 0;
}

void printGoal(const char* what, bool met, const std::string& goal) {
    bench::printRow(what, bench::format("%s (%s)", met ? "met" : "MISSED", goal.c_str()));
}

} // namespace

int main(int argc, char** argv) {
    dropSizeHintWarnings();
    QApplication qtApplication(argc, argv);
    setUpFrenchUserInterface(qtApplication);
    ScalingRig rig;
    bench::printHeading(
        bench::format("Scaling with the sheet's length, through the main window (%s platform); "
                      "median of %d runs at each size, times in ms",
                      qPrintable(QApplication::platformName()), kRunsPerSize));
    if (!rig.complete()) {
        bench::printFailure("the main window lacks Memo1, Memo2, Memo3 or ed_longueur_zr");
        return 1;
    }

    const std::vector<double> validation =
        mediansBySize([&](int lines) { rig.fill(lines); }, [&] { return rig.validation(); });
    // A correction and an export read the landmarks that the lists hold, up to 2001 of them.
    const std::vector<double> correction =
        mediansBySize([&](int lines) { rig.fill(lines); }, [&] { return rig.correction(); });
    const std::vector<double> exportTimes = mediansBySize(
        [&](int lines) {
            rig.fillExportable(lines);
            rig.correction();
        },
        [&] { return rig.exportZone(); }, kExportSizes);
    if (rig.messages() != 0) {
        bench::printFailure(bench::format("%d messages or errors were shown", rig.messages()));
        return 1;
    }
    bench::printRow("one validation onto N lines", timesBySize(validation));
    bench::printRow("correction of N lines", timesBySize(correction));
    bench::printRow("export of N lines", timesBySize(exportTimes, kExportSizes));

    // Each count's median of a few runs; the goal holds for the growth over the whole range,
    // as a time per doubling, so that one noisy step does not decide it (the worst is shown).
    std::string doublings;
    std::vector<double> validationTimes;
    double worstDoubling = 0;
    for (const int count : kValidationRuns) {
        std::vector<double> runs;
        for (int repeat = 0; repeat < kValidationRepeats; ++repeat) {
            rig.empty();
            runs.push_back(rig.validations(count));
        }
        const double time = bench::median(runs);
        doublings += bench::format("%s%d: %.1f ms", validationTimes.empty() ? "" : "  ", count, time);
        if (!validationTimes.empty()) {
            worstDoubling = std::max(worstDoubling, time / validationTimes.back());
            doublings += bench::format(" (%.2fx)", time / validationTimes.back());
        }
        validationTimes.push_back(time);
    }
    const double perDoubling =
        std::pow(validationTimes.back() / validationTimes.front(), 1.0 / double(validationTimes.size() - 1));
    rig.empty();
    bench::printRow("N validations from empty", doublings);

    const double flat = correction.back() / correction[sizeIndex(2001)];
    const double perLineGrowth =
        (exportTimes.back() / kExportSizes.back()) / (exportTimes[sizeIndex(2001, kExportSizes)] / 2001);
    printGoal("N validations, per doubling of N", perDoubling <= kDoublingTarget,
              bench::format("%.2fx from %d to %d (worst step %.2fx), goal at most %.1fx", perDoubling,
                            kValidationRuns.front(), kValidationRuns.back(), worstDoubling, kDoublingTarget));
    printGoal("correction beyond 2001 lines", flat <= kFlatTarget,
              bench::format("%d lines %.2fx 2001 lines, goal at most %.2fx: flat", kSheetSizes.back(), flat,
                            kFlatTarget));
    printGoal("export, time per line in the boxes", perLineGrowth <= kLinearTarget,
              bench::format("%d lines %.2fx 2001 lines, goal at most %.1fx: linear", kExportSizes.back(),
                            perLineGrowth, kLinearTarget));
    return 0;
}
