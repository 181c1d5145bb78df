// A program for the zone journal tests to kill:
//   zone_journal_child write FOLDER   writes the journal of FOLDER without end, two sheets in
//                                      turn; prints "ready" once the first is on disk
//   zone_journal_child lock FOLDER    takes the journal's lock, prints "locked", "held" or
//                                      "unavailable" and its own process number, and waits to be
//                                      killed
#include "roadbook/zone_journal_file.h"
#include "roadbook/zone_journal_lock.h"
#include "tests/roadbook/zone_journal_child_sheets.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <QCoreApplication>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zone_journal_child write|lock FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "write") == 0) {
        const QString journal = roadbook::zoneJournalPath(folder);
        for (long round = 0;; ++round) {
            if (!roadbook::writeZoneJournal(journal,
                                            round % 2 == 0 ? firstChildSheet() : secondChildSheet())) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(journal));
                return 1;
            }
            if (round == 0) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
    }
    if (std::strcmp(argv[1], "lock") == 0) {
        roadbook::ZoneJournalLock lock(roadbook::zoneJournalLockPath(folder));
        const auto taken = lock.take();
        const char* answer = taken ? "locked"
                             : taken.failure().kind == roadbook::ZoneJournalLock::Refusal::HeldElsewhere
                                 ? "held"
                                 : "unavailable";
        std::printf("%s %lld\n", answer, static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
