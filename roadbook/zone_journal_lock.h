#pragma once

#include <QLockFile>
#include <QString>

namespace roadbook {

// Which running program keeps the zone journal of a folder: the one that holds this lock. A
// second program started meanwhile gets no lock, and so neither offers nor writes the journal
// of the first. Released when destroyed; a lock left by a program that died is taken over.
class ZoneJournalLock {
public:
    explicit ZoneJournalLock(const QString& lockPath);

    enum class Outcome {
        Taken,
        HeldElsewhere, // another running program holds it
        Failed,        // the lock file cannot be made: errorText() says why
    };

    // Tries once, without waiting. Creates the folder when it is missing.
    Outcome take();
    // Why the last take() failed, in English, for standard error.
    const QString& errorText() const { return error_; }

private:
    QString lockPath_;
    QLockFile lock_;
    QString error_;
};

} // namespace roadbook
