#include "roadbook/zone_journal_writer.h"

#include "roadbook/zone_journal_file.h"

#include <utility>

namespace roadbook {

ZoneJournalWriter::ZoneJournalWriter(const QString& journalPath, FailureReport report)
    : journalPath_(journalPath), report_(std::move(report)), thread_([this] { run(); }) {}

ZoneJournalWriter::~ZoneJournalWriter() {
    {
        const std::lock_guard lock(mutex_);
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
        waiting_ = std::move(job);
    }
    changed_.notify_all();
}

void ZoneJournalWriter::waitUntilDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !busy_; });
}

void ZoneJournalWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) {
            return;
        }
        const Job job = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        lock.unlock();
        perform(job);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void ZoneJournalWriter::perform(const Job& job) {
    const std::optional<QString> error =
        job.removal ? removeZoneJournal(journalPath_) : writeZoneJournal(journalPath_, job.sheet);
    if (!error) {
        failing_ = false;
        return;
    }
    if (!failing_) {
        failing_ = true;
        report_(QStringLiteral("fairezr: the zone journal %1 could not be %2: %3")
                    .arg(journalPath_, job.removal ? QStringLiteral("removed") : QStringLiteral("written"),
                         *error));
    }
}

} // namespace roadbook
