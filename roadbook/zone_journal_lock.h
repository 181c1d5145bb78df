#pragma once

#include "common/result.h"

#include <cstdint>
#include <QString>

namespace roadbook {

// Which running program keeps the zone journal of a folder: the one that holds this lock. A
// second program started meanwhile gets no lock, and so neither offers nor writes the journal
// of the first.
//
// The lock is the system's own on an open file (flock() on Linux, LockFileEx() on Windows): the
// system releases it when the program ends, however it ends, and nothing else counts. So what
// the file holds (nothing, bytes of an earlier version, another machine's name, a process
// number that now belongs to someone else, this very program's) never keeps it held; an empty
// folder left in its place is removed. Released when destroyed.
class ZoneJournalLock {
public:
    enum class Refusal {
        HeldElsewhere, // another running program holds it
        Unavailable,   // the system refuses the file (a full or read-only disk...): the reason says why
    };

    explicit ZoneJournalLock(const QString& lockPath);
    ~ZoneJournalLock();
    ZoneJournalLock(const ZoneJournalLock&) = delete;
    ZoneJournalLock& operator=(const ZoneJournalLock&) = delete;

    // Takes the lock without waiting, or keeps it when held already. Creates the folder when it
    // is missing.
    fairezr::Result<void, Refusal> take();
    bool held() const { return handle_ != kNoHandle; }

private:
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

    // The system's part: opens or makes the file and locks it; and its end.
    static fairezr::Result<Handle, Refusal> lockFile(const QString& path);
    static void unlockFile(Handle handle);

    QString lockPath_;
    Handle handle_ = kNoHandle;
};

} // namespace roadbook
