// The zone journal with a sheet of 2001 landmarks: one journal write as the writer's thread
// does it, against the ZR file of the same zone written all or nothing; and a validation through
// the real main window that keeps a journal, against the same validation in a window that keeps
// none, alternating, in the same run.
#include "app/FAIREZR.h"
#include "app/french_user_interface.h"
#include "app/shell/application.h"
#include "app/zone_journal_keeper.h"
#include "bench/bench_report.h"
#include "bench/quiet_size_hints.h"
#include "bench/silent_dialogs.h"
#include "bench/silent_hid_access.h"
#include "bench/statistics.h"
#include "bench/timed_run.h"
#include "roadbook/measurement_sheet.h"
#include "roadbook/zone_journal_file.h"
#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"
#include "roadbook/zr_file.h"
#include "roadbook/zr_file_writer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

namespace {

constexpr int kLandmarks = 2001;
// Odd run counts give the median a middle run: the 11th of 21, the 51st of 101.
constexpr int kWriteRuns = 21;
constexpr int kValidationRuns = 101;
constexpr double kWriteRatioTarget = 1.5;
constexpr double kValidationRatioTarget = 1.2;
// The journal of a sheet whose lists hold this many lines, against that of kLandmarks.
constexpr int kLongSheetLines = 100000;
// Linear: its time per line at most this many times that at kLandmarks lines.
constexpr double kLinearTarget = 1.5;

// A zone of `lines` landmarks every 37 m (from 0 again past 99999), with comments of the longest
// kind, corrected to 75000 m.
roadbook::SheetTexts zone(int lines = kLandmarks) {
    // Each landmark adds one line to each of the three lists, so line k of one belongs with line k
    // of the others.
    roadbook::SheetTexts sheet;
    for (int landmark = 0; landmark < lines; ++landmark) {
        // The last of 2001 landmarks is at 12 + 37 * 2000 = 74012, short of the true length. On
        // the long sheet landmark 2702 is at 99986 and the next, 100023, becomes 23, so a distance
        // keeps to five digits.
        const int distance = (12 + 37 * landmark) % 100000;
        sheet.measuredList += QStringLiteral("%1\n").arg(distance, 5, 10, QLatin1Char('0'));
        sheet.commentList +=
            QStringLiteral("BORNE À DROITE %1\n").arg(landmark % 100000, 5, 10, QLatin1Char('0'));
        sheet.correctedList += QStringLiteral("%1\n").arg(distance, 5, 10, QLatin1Char('0'));
    }
    sheet.trueLength = QStringLiteral("75000");
    return sheet;
}

// Gives null when the window has no child of both this name and this type; ZoneWindow::complete()
// tells the caller so.
template <typename Control> Control* control(QWidget& window, const char* name) {
    return window.findChild<Control*>(QString::fromLatin1(name));
}

// One main window with the zone in its sheet, and a landmark captured, ready for VALIDER.
class ZoneWindow {
public:
    ZoneWindow(Application& application, SilentHidAccess& hid, SilentDialogs& dialogs,
               const roadbook::SheetTexts& sheet)
        : window_(application, hid, dialogs) {
        window_.restoreSheet(sheet);
        window_.show();
    }

    Tfiche_mere& window() { return window_; }
    // Has to be true before capture() or validate() is called, as both use the pointers unchecked.
    bool complete() { return capture_ != nullptr && validate_ != nullptr && comment_ != nullptr; }
    // Kept apart from validate(), so that the time of a validation holds the click on VALIDER and
    // not this preparation.
    void capture() {
        capture_->click();
        comment_->setText(QStringLiteral("POTEAU ROUGE"));
    }
    void validate() { validate_->click(); }

private:
    // Stays the first member: members are initialized in the order of their declaration, and the
    // three searches below need a window already built.
    Tfiche_mere window_;
    QPushButton* capture_ = control<QPushButton>(window_, "Button1");
    QPushButton* validate_ = control<QPushButton>(window_, "VALIDER");
    QLineEdit* comment_ = control<QLineEdit>(window_, "commentaire");
};

// False means that a file could not be written. A missed target is printed in the verdict and
// still gives true.
bool benchmarkWrite(const QString& folder, const roadbook::SheetTexts& sheet) {
    const QString journalPath = roadbook::zoneJournalPath(folder);
    const QString zrPath = folder + QStringLiteral("/zone.txt");
    // The ZR file's bytes are made once, outside the timing, so the floor is the file's write
    // alone; the journal's time also holds the making of its bytes from the sheet.
    const QByteArray zrFile = roadbook::toWindows1252(
        roadbook::zrFileText(sheet.correctedList, sheet.commentList, sheet.measuredList, kLandmarks, true));
    bench::printHeading(bench::format("A journal write of %d landmarks (%lld bytes), on the writer's thread, "
                                      "in %s; median of %d runs",
                                      kLandmarks,
                                      static_cast<long long>(roadbook::zoneJournalBytes(sheet).size()),
                                      qPrintable(folder), kWriteRuns));
    std::vector<double> journalTimes;
    std::vector<double> floorTimes;
    for (int run = 0; run < kWriteRuns; ++run) {
        bool written = true;
        journalTimes.push_back(timed([&] { written = roadbook::writeZoneJournal(journalPath, sheet).ok(); }));
        // The call stands before `&& written`, so the ZR file is written and timed even after a
        // failed journal write, whose failure the flag still keeps.
        floorTimes.push_back(timed([&] { written = roadbook::writeZrFile(zrPath, zrFile).ok() && written; }));
        if (!written) {
            bench::printFailure("a journal or ZR file could not be written in " + folder.toStdString());
            return false;
        }
    }
    const double journalTime = bench::median(journalTimes);
    const double floorTime = bench::median(floorTimes);
    bench::printRow("journal: JSON, temporary file, flush to disk, rename",
                    bench::format("%7.2f ms", journalTime));
    bench::printRow(bench::format("floor: the zone's ZR file (%lld bytes), all or nothing",
                                  static_cast<long long>(zrFile.size())),
                    bench::format("%7.2f ms", floorTime));
    bench::printRow("ratio of times", bench::format("%.2fx", journalTime / floorTime));
    // A journal at 6 ms against a floor at 4 ms gives 1.5 and just passes. The row above is
    // rounded to two decimals, so 1.504 shows as 1.50x and yet misses.
    bench::printVerdict(journalTime / floorTime <= kWriteRatioTarget,
                        bench::format("at most %.1fx the floor's time", kWriteRatioTarget));
    return true;
}

// The journal's write as its lists grow: the time per line of a sheet of kLongSheetLines lines
// against that of kLandmarks, alternating, in the same folder.
bool benchmarkWriteGrowth(const QString& folder, const roadbook::SheetTexts& sheet) {
    const roadbook::SheetTexts longSheet = zone(kLongSheetLines);
    const QString journalPath = roadbook::zoneJournalPath(folder);
    bench::printHeading(bench::format("A journal write of %d lines in each list against one of %d, on the "
                                      "writer's thread; median of %d runs each",
                                      kLongSheetLines, kLandmarks, kWriteRuns));
    std::vector<double> longTimes;
    std::vector<double> shortTimes;
    for (int run = 0; run < kWriteRuns; ++run) {
        bool written = true;
        // Both sheets go to the same path in turn, so each write replaces the journal of the other
        // size. The short one comes last and is what the folder holds afterwards.
        longTimes.push_back(
            timed([&] { written = roadbook::writeZoneJournal(journalPath, longSheet).ok(); }));
        shortTimes.push_back(
            timed([&] { written = roadbook::writeZoneJournal(journalPath, sheet).ok() && written; }));
        if (!written) {
            bench::printFailure("a journal could not be written in " + folder.toStdString());
            return false;
        }
    }
    const double longTime = bench::median(longTimes);
    const double shortTime = bench::median(shortTimes);
    // For example, 100 ms for 100000 lines is 0.001 ms a line and 4.002 ms for 2001 lines is
    // 0.002, a ratio of 0.5. Costs that do not grow with the sheet weigh more on each line of the
    // short one, so a ratio below 1 is no surprise.
    const double perLine = (longTime / kLongSheetLines) / (shortTime / kLandmarks);
    bench::printRow(bench::format("%d lines", kLongSheetLines), bench::format("%7.2f ms", longTime));
    bench::printRow(bench::format("%d lines", kLandmarks), bench::format("%7.2f ms", shortTime));
    bench::printRow("ratio of the times per line", bench::format("%.2fx", perLine));
    bench::printVerdict(
        perLine <= kLinearTarget,
        bench::format("at most %.1fx the time per line of %d lines: linear", kLinearTarget, kLandmarks));
    return true;
}

bool benchmarkValidation(const QString& folder, const roadbook::SheetTexts& sheet) {
    // Locals are destroyed in reverse order: the dialogs, the HID access and the application
    // outlive the two windows made from them, and the lock and the writer outlive the keeper.
    SilentDialogs dialogs;
    SilentHidAccess hid;
    Application application(QApplication::applicationFilePath(), dialogs);
    roadbook::ZoneJournalLock lock(roadbook::zoneJournalLockPath(folder));
    // A failure that the writer reports is only printed here; whether the benchmark fails is
    // decided by reading the journal back at the end.
    roadbook::ZoneJournalWriter writer(
        roadbook::zoneJournalPath(folder), lock,
        [](const QString& line, const QString&) { bench::printFailure(line.toStdString()); });
    ZoneWindow kept(application, hid, dialogs, sheet);
    ZoneWindow plain(application, hid, dialogs, sheet);
    if (!kept.complete() || !plain.complete()) {
        bench::printFailure("the main window lacks Button1, VALIDER or commentaire");
        return false;
    }
    ZoneJournalKeeper keeper(kept.window().sheetControls(), writer);
    // The listener is the one difference between the two windows, which have the same sheet,
    // application and dialogs, so the ratio measures what keeping the journal adds to a click.
    kept.window().setSheetListener(&keeper);
    settle();

    bench::printHeading(bench::format("A validation on a sheet of %d landmarks through the main window (%s "
                                      "platform), with the journal and without; median of %d runs",
                                      kLandmarks, qPrintable(QApplication::platformName()), kValidationRuns));
    std::vector<double> keptTimes;
    std::vector<double> plainTimes;
    std::vector<double> onDiskTimes;
    // The two windows take turns at going first, so that neither gains from the other's run.
    const auto validateKept = [&] {
        kept.capture();
        settle();
        keptTimes.push_back(timed([&] { kept.validate(); }));
        // The time to disk is the click's own time plus the wait after it: a 2 ms click and a 9 ms
        // wait count as 11 ms here, but as 2 ms in keptTimes. The wait also comes before the other
        // window's turn, so that the writer's work is not left to run beside it.
        onDiskTimes.push_back(keptTimes.back() + timed([&] { writer.waitUntilDone(); }));
        settle();
    };
    const auto validatePlain = [&] {
        plain.capture();
        settle();
        plainTimes.push_back(timed([&] { plain.validate(); }));
        settle();
    };
    // Of the 101 runs, the window with the journal goes first in the 51 even ones and the other in
    // the 50 odd ones.
    for (int run = 0; run < kValidationRuns; ++run) {
        if (run % 2 == 0) {
            validateKept();
            validatePlain();
        } else {
            validatePlain();
            validateKept();
        }
    }
    const std::optional<roadbook::FoundJournal> found =
        roadbook::findZoneJournal(roadbook::zoneJournalPath(folder));
    // Each validation adds one line, so the journal must hold 2001 + 101 = 2102. The write
    // benchmarks use the same path, and a journal left by them, with 2001 lines, does not pass;
    // nor does one that lacks the last validation.
    if (!found || found->reading.damage != roadbook::JournalDamage::None ||
        roadbook::lineCount(found->reading.sheet.measuredList) != kLandmarks + kValidationRuns) {
        bench::printFailure("the journal does not hold the validated sheet");
        return false;
    }
    const double keptTime = bench::median(keptTimes);
    const double plainTime = bench::median(plainTimes);
    bench::printRow("VALIDER, the window keeping the journal", bench::format("%7.3f ms", keptTime));
    bench::printRow("floor: VALIDER, the window keeping none", bench::format("%7.3f ms", plainTime));
    bench::printRow("ratio of times", bench::format("%.2fx", keptTime / plainTime));
    bench::printRow("from the click to the journal on disk (the window waits for none of it)",
                    bench::format("%7.2f ms", bench::median(onDiskTimes)));
    bench::printVerdict(keptTime / plainTime <= kValidationRatioTarget,
                        bench::format("at most %.1fx the floor's time", kValidationRatioTarget));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    dropSizeHintWarnings();
    QApplication qtApplication(argc, argv);
    setUpFrenchUserInterface(qtApplication);
    // Beside the program's own data folder, on the disk where the journal lives.
    QTemporaryDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/fairezr-bench-journal-XXXXXX"));
    // Checked before anything is written; the folder is removed with its contents when `folder`
    // goes out of scope.
    if (!folder.isValid()) {
        bench::printFailure("no temporary folder beside the program's data: " +
                            folder.errorString().toStdString());
        return 1;
    }
    const roadbook::SheetTexts sheet = zone();
    // The growth benchmark is skipped when the first one could not write, while the validation
    // below runs in either case.
    const bool wrote = benchmarkWrite(folder.path(), sheet) && benchmarkWriteGrowth(folder.path(), sheet);
    const bool validated = benchmarkValidation(folder.path(), sheet);
    // The exit code tells whether the benchmarks could be carried out, not whether their targets
    // were met.
    return wrote && validated ? 0 : 1;
}
