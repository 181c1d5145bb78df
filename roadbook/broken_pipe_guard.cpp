/*
 * Blocks SIGPIPE for one thread on construction and restores the saved mask on destruction, so a
 * guard must be destroyed on the thread that made it.
 */
#include "roadbook/broken_pipe_guard.h"

#include <ctime>
#include <pthread.h>

namespace roadbook {

namespace {

sigset_t brokenPipeSignal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    return signals;
}

bool brokenPipePending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

BrokenPipeGuard::BrokenPipeGuard() {
    const sigset_t signals = brokenPipeSignal();
    pthread_sigmask(SIG_BLOCK, &signals, &previousMask_);
    wasPending_ = brokenPipePending();
}

BrokenPipeGuard::~BrokenPipeGuard() {
    // A signal already pending at construction is not the guard's to take, so it stays pending.
    if (!wasPending_ && brokenPipePending()) {
        const sigset_t signals = brokenPipeSignal();
        // A zero timeout makes this a poll that cannot block.
        const timespec noWait{};
        sigtimedwait(&signals, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

} // namespace roadbook
