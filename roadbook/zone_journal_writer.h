#pragma once

#include "roadbook/zone_journal_format.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <QString>
#include <thread>

namespace roadbook {

// Keeps the zone journal on disk from a thread of its own, so that flushing it to the disk
// never holds up the window. What is handed over replaces whatever still waits: only the newest
// state of the sheet matters, so a slow disk makes fewer writes, never a queue.
//
// A failure is reported as one line, through `report` on the writing thread; later failures
// stay silent until a write or a removal succeeds again. Nothing is retried by itself: the
// next state handed over is the next try.
class ZoneJournalWriter {
public:
    using FailureReport = std::function<void(const QString& line)>;

    ZoneJournalWriter(const QString& journalPath, FailureReport report);
    // Finishes what was handed over, then stops the thread.
    ~ZoneJournalWriter();

    ZoneJournalWriter(const ZoneJournalWriter&) = delete;
    ZoneJournalWriter& operator=(const ZoneJournalWriter&) = delete;

    const QString& journalPath() const { return journalPath_; }

    // The journal is to hold `sheet`.
    void write(const SheetTexts& sheet);
    // The journal is to go.
    void remove();
    // Returns once everything handed over so far is on disk, removed, or has failed.
    void waitUntilDone();

private:
    struct Job {
        bool removal = false;
        SheetTexts sheet;
    };

    void handOver(Job job);
    void run();
    void perform(const Job& job);

    const QString journalPath_;
    const FailureReport report_;
    bool failing_ = false; // the writing thread's own

    // mutex_ guards waiting_, busy_ and stopping_; changed_ tells of a change to any of them.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> waiting_;
    bool busy_ = false;
    bool stopping_ = false;

    std::thread thread_; // last: it starts once everything above is in place
};

} // namespace roadbook
