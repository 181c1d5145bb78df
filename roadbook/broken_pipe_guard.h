#pragma once

#include <csignal>

namespace roadbook {

// While it lives, a write to a FIFO that its reader has closed fails with EPIPE instead of
// ending the program through SIGPIPE, whose default is to end it: the signal is blocked for
// this thread, and one that the writes raised is taken back before the old mask returns.
class BrokenPipeGuard {
public:
    BrokenPipeGuard();
    ~BrokenPipeGuard();
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    sigset_t previousMask_;
    bool wasPending_;
};

} // namespace roadbook
