// The zones of the power-cut test, inside the guest that tests/disk_vm/run.sh boots and kills:
//
//   disk_vm_zones work RUN JOURNAL_FOLDER ZR_FOLDER
//       measures zone after zone as the window does, with the program's own writers: each
//       landmark kept in the journal of JOURNAL_FOLDER, each zone then exported into ZR_FOLDER
//       and its journal removed; the next zone starts soon after. Prints "disk-vm: kept
//       RUN-ZONE N" once the journal write of the zone's N first landmarks is done, and
//       "disk-vm: exported RUN-ZONE" once the zone's ZR file is written; runs until the
//       machine stops.
//   disk_vm_zones check JOURNAL_FOLDER ZR_FOLDER [RUN-ZONE...] [RUN-ZONE:N]
//       after the cut, the disks checked and mounted again: each RUN-ZONE reported exported is
//       whole in its ZR file or in the journal, and the zone RUN-ZONE:N that was being
//       measured is in the journal with its N first landmarks at least (or exported whole).
//       Prints "disk-vm: lost ..." for each that is not, and a summary; exit status 1 if any
//       was lost.
#include "roadbook/zone_journal_file.h"
#include "roadbook/zone_journal_lock.h"
#include "roadbook/zone_journal_writer.h"
#include "roadbook/zr_file.h"
#include "roadbook/zr_file_writer.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A zone as the navigator measures it: landmarks every few hundred metres, a comment each.
int landmarksOf(int zone) {
    return 3 + zone % 5;
}

roadbook::SheetTexts sheetOf(int run, int zone, int landmarks) {
    roadbook::SheetTexts sheet;
    for (int landmark = 0; landmark < landmarks; ++landmark) {
        const QString distance =
            QStringLiteral("%1\n").arg(120 + 377 * landmark + zone, 5, 10, QLatin1Char('0'));
        sheet.measuredList += distance;
        sheet.correctedList += distance;
        sheet.commentList += QStringLiteral("R%1 Z%2 BORNE À DROITE %3\n").arg(run).arg(zone).arg(landmark);
    }
    return sheet;
}

QByteArray zrFileOf(int run, int zone) {
    const int landmarks = landmarksOf(zone);
    const roadbook::SheetTexts sheet = sheetOf(run, zone, landmarks);
    return roadbook::toWindows1252(
        roadbook::zrFileText(sheet.correctedList, sheet.commentList, sheet.measuredList, landmarks, true));
}

QString zrPath(const QString& folder, int run, int zone) {
    return QDir(folder).filePath(QStringLiteral("ZR-%1-%2.txt").arg(run).arg(zone));
}

void say(const QString& line) {
    std::printf("disk-vm: %s\n", qPrintable(line));
    std::fflush(stdout);
}

int work(int run, const QString& journalFolder, const QString& zrFolder) {
    roadbook::ZoneJournalLock lock(roadbook::zoneJournalLockPath(journalFolder));
    roadbook::ZoneJournalWriter writer(roadbook::zoneJournalPath(journalFolder), lock,
                                       [](const QString& line, const QString&) { say(line); });
    say(QStringLiteral("working"));
    for (int zone = 0;; ++zone) {
        for (int landmark = 1; landmark <= landmarksOf(zone); ++landmark) {
            writer.write(sheetOf(run, zone, landmark));
            writer.waitUntilDone();
            say(QStringLiteral("kept %1-%2 %3").arg(run).arg(zone).arg(landmark));
            std::this_thread::sleep_for(30ms);
        }
        const auto written = roadbook::writeZrFile(zrPath(zrFolder, run, zone), zrFileOf(run, zone));
        if (!written) {
            say(QStringLiteral("cannot export %1-%2: %3")
                    .arg(run)
                    .arg(zone)
                    .arg(QString::fromStdString(written.failure().reason)));
            return 1;
        }
        say(QStringLiteral("exported %1-%2").arg(run).arg(zone));
        // As the window does once the lists are emptied; the next zone starts soon after.
        writer.remove();
        std::this_thread::sleep_for(200ms);
    }
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int check(const QString& journalFolder, const QString& zrFolder, const QStringList& expected) {
    const std::optional<roadbook::FoundJournal> found =
        roadbook::findZoneJournal(roadbook::zoneJournalPath(journalFolder));
    const std::optional<roadbook::SheetTexts> journal =
        found && roadbook::foundJournalDamageText(*found).isEmpty() ? std::optional(found->reading.sheet)
                                                                    : std::nullopt;
    if (found && !journal) {
        say(QStringLiteral("the journal does not read back: %1")
                .arg(roadbook::foundJournalDamageText(*found)));
    }
    const QRegularExpression zoneName(QStringLiteral(R"(^(\d+)-(\d+)(?::(\d+))?$)"));
    int exported = 0, whole = 0, inJournal = 0, lost = 0;
    int measured = 0, kept = 0, stale = 0;
    for (const QString& argument : expected) {
        const QRegularExpressionMatch match = zoneName.match(argument);
        if (!match.hasMatch()) {
            say(QStringLiteral("cannot read the expectation %1").arg(argument));
            return 2;
        }
        const int run = match.captured(1).toInt();
        const int zone = match.captured(2).toInt();
        // Exported: all its landmarks; being measured: those reported kept.
        const bool beingMeasured = !match.captured(3).isEmpty();
        const int landmarks = beingMeasured ? match.captured(3).toInt() : landmarksOf(zone);
        const QString zr = zrPath(zrFolder, run, zone);
        bool keptInJournal = false;
        for (int count = landmarks; count <= landmarksOf(zone) && journal && !keptInJournal; ++count) {
            keptInJournal = *journal == sheetOf(run, zone, count);
        }
        const bool inItsFile = contentOf(zr) == zrFileOf(run, zone);
        if (beingMeasured) {
            // Exported just before the cut, without the time to say so, it is kept too.
            ++measured;
            if (keptInJournal || inItsFile) {
                ++kept;
            } else {
                ++stale;
            }
        } else {
            ++exported;
            if (inItsFile) {
                ++whole;
            } else if (keptInJournal) {
                ++inJournal;
            } else {
                ++lost;
            }
        }
        if (!keptInJournal && !inItsFile) {
            say(QStringLiteral("lost %1: %2 holds %3 bytes, and the journal not its %4 landmarks")
                    .arg(argument, zr)
                    .arg(contentOf(zr).size())
                    .arg(landmarks));
        }
    }
    const int left = QDir(zrFolder).entryList({QStringLiteral("*.tmp")}, QDir::Files).size() +
                     QDir(journalFolder).entryList({QStringLiteral("*.tmp")}, QDir::Files).size();
    say(QStringLiteral("figures exported=%1 whole=%2 journal=%3 lost=%4 measured=%5 kept=%6 stale=%7 left=%8")
            .arg(exported)
            .arg(whole)
            .arg(inJournal)
            .arg(lost)
            .arg(measured)
            .arg(kept)
            .arg(stale)
            .arg(left));
    return lost + stale == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 4 && arguments[0] == QStringLiteral("work")) {
        return work(arguments[1].toInt(), arguments[2], arguments[3]);
    }
    if (arguments.size() >= 3 && arguments[0] == QStringLiteral("check")) {
        return check(arguments[1], arguments[2], arguments.mid(3));
    }
    std::fprintf(stderr, "usage: disk_vm_zones work RUN JOURNAL_FOLDER ZR_FOLDER\n"
                         "       disk_vm_zones check JOURNAL_FOLDER ZR_FOLDER [RUN-ZONE...] [RUN-ZONE:N]\n");
    return 2;
}
