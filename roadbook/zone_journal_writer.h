#pragma once

#include "roadbook/zone_journal_format.h"
#include "roadbook/zone_journal_lock.h"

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
// It writes and removes only while it holds the journal's lock: before each write or removal it
// takes the lock if it does not hold it yet, so that a lock that the disk refused at start is
// tried again at each change. (Removing a journal that is not there needs no lock.)
//
// A failure, the lock's included, is reported through `report` on the writing thread, as one
// line for standard error and the system's reason; later failures stay silent until a write or
// a removal succeeds again. Nothing is retried by itself: the next state handed over is the
// next try.
class ZoneJournalWriter {
public:
    using FailureReport = std::function<void(const QString& line, const QString& reason)>;

    // `lock` must outlive the writer; from now on the writing thread alone uses it.
    ZoneJournalWriter(const QString& journalPath, ZoneJournalLock& lock, FailureReport report);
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
    // A failure: the line for standard error, and the system's reason.
    struct Trouble {
        QString line;
        QString reason;
    };

    void perform(const Job& job);
    std::optional<Trouble> attempt(const Job& job);

    const QString journalPath_;
    ZoneJournalLock& lock_;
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
