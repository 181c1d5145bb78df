/*
 * Carries out the newest write or removal asked for, on a background thread. handOver() fills the
 * single slot waiting_, run() empties it and does the work with the mutex released, and
 * waitUntilDone() sleeps until the slot is empty and the work over. Within a job, attempt() takes
 * the journal's lock before it touches the disk, and perform() decides whether a failure is
 * reported.
 */
#include "roadbook/zone_journal_writer.h"

#include "roadbook/zone_journal_file.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace roadbook {

ZoneJournalWriter::ZoneJournalWriter(const QString& journalPath, ZoneJournalLock& lock, FailureReport report)
    : journalPath_(journalPath), lock_(lock), report_(std::move(report)), thread_([this] { run(); }) {}

ZoneJournalWriter::~ZoneJournalWriter() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex: otherwise run() could test it just before, fall asleep just after,
        // and miss the notification.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ZoneJournalWriter::write(const SheetTexts& sheet) {
    handOver(Job{false, sheet});
}

void ZoneJournalWriter::remove() {
    handOver(Job{true, {}});
}

void ZoneJournalWriter::handOver(Job job) {
    {
        const std::lock_guard lock(mutex_);
        // Replaces a job not yet begun: two writes and a removal handed over during a slow write
        // leave only the removal.
        waiting_ = std::move(job);
    }
    changed_.notify_all();
}

void ZoneJournalWriter::waitUntilDone() {
    std::unique_lock lock(mutex_);
    // Both tests are needed, since run() empties waiting_ before the disk work starts.
    changed_.wait(lock, [this] { return !waiting_ && !busy_; });
}

void ZoneJournalWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        // The slot is tested rather than stopping_, so a job handed over before the destructor is
        // still done.
        if (!waiting_) {
            return;
        }
        const Job job = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        // Released during the disk work and the report, so that handOver() does not wait for them.
        lock.unlock();
        perform(job);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void ZoneJournalWriter::perform(const Job& job) {
    const std::optional<Trouble> trouble = attempt(job);
    if (!trouble) {
        failing_ = false;
        return;
    }
    // Of the outcomes failure, failure, success, failure, the first and the last are reported.
    if (!failing_) {
        failing_ = true;
        report_(trouble->line, trouble->reason);
    }
}

// The job done, or why it could not be.
std::optional<ZoneJournalWriter::Trouble> ZoneJournalWriter::attempt(const Job& job) {
    const QString journal = QDir::toNativeSeparators(journalPath_);
    // Counts as a success, so it also ends a run of silent failures.
    if (job.removal && !QFileInfo::exists(journalPath_)) {
        return std::nullopt;
    }
    if (auto taken = lock_.take(); !taken) {
        const QString reason = QString::fromStdString(taken.failure().reason);
        if (taken.failure().kind == ZoneJournalLock::Refusal::HeldElsewhere) {
            return Trouble{QStringLiteral("fairezr: another running program keeps the zone journal %1; this "
                                          "window's zone is not kept")
                               .arg(journal),
                           reason};
        }
        return Trouble{
            QStringLiteral("fairezr: the zone journal %1 cannot be kept, its lock cannot be taken: %2")
                .arg(journal, reason),
            reason};
    }
    const fairezr::Result<void> done =
        job.removal ? removeZoneJournal(journalPath_) : writeZoneJournal(journalPath_, job.sheet);
    if (done) {
        return std::nullopt;
    }
    const QString reason = QString::fromStdString(done.failure().reason);
    return Trouble{
        QStringLiteral("fairezr: the zone journal %1 could not be %2: %3")
            .arg(journal, job.removal ? QStringLiteral("removed") : QStringLiteral("written"), reason),
        reason};
}

} // namespace roadbook
