/*
 * Starts programs with fork and execve, reaps them with wait4 and hands failures back as text.
 * launch returns as soon as the child exists, and its caller then passes the pid to waitForEnd;
 * runToEnd does both and sorts the outcome. Exit code 127 links the two sides: execChild leaves
 * with it when it cannot start the program, and runToEnd reads it as that.
 */
#include "bench/child_process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

// Reads errno, so it has to be called right after the call that failed.
std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The environment of a child: ours, with `extra` added; built before the fork, so the
// child only has to exec.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the exec. execve finds
// the end of the list by the null pointer.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child after fork: only async-signal-safe calls, then exec; _exit(127) when it fails.
[[noreturn]] void execChild(const char* program, char** argv, char** envp, bool quiet, int keepFd) {
    // Clears close-on-exec on the child's own copy of the descriptor; the parent's keeps its flag,
    // so later children do not inherit it by accident.
    if (keepFd >= 0 && fcntl(keepFd, F_SETFD, 0) != 0) {
        _exit(127);
    }
    if (quiet) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0 || dup2(devNull, STDERR_FILENO) < 0) {
            _exit(127);
        }
    }
    execve(program, argv, envp);
    // _exit and not exit: the child must not run the parent's exit handlers or write out its
    // copied stdio buffers.
    _exit(127);
}

} // namespace

Launched launch(const std::string& program, const std::vector<std::string>& extraEnvironment, bool quiet,
                int keepFd) {
    Launched launched;
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> envp = pointersTo(environment);
    // argv wants writable characters, which the const parameter cannot give. execve does not
    // search PATH, so `program` has to be a path.
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), nullptr};
    // What we printed so far comes out before anything the child prints.
    std::fflush(nullptr);
    launched.pid = fork();
    // Only a failed fork shows up here. A failed exec happens in the child and is known from its
    // exit code once it is waited for.
    if (launched.pid < 0) {
        launched.failure = systemError("fork");
    } else if (launched.pid == 0) {
        execChild(program.c_str(), argv, envp.data(), quiet, keepFd);
    }
    return launched;
}

Ended waitForEnd(pid_t child) {
    Ended ended;
    rusage usage{};
    pid_t reaped = 0;
    // A signal can interrupt the wait before the child ends, so it is taken up again.
    do {
        reaped = wait4(child, &ended.waitStatus, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    if (reaped < 0) {
        ended.failure = systemError("wait4");
    }
    // Linux gives ru_maxrss in kilobytes. When wait4 failed, it is still the 0 set above.
    ended.peakKilobytes = usage.ru_maxrss;
    return ended;
}

std::string describeEnd(int status) {
    if (WIFEXITED(status)) {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    }
    return "ended oddly";
}

FinishedRun runToEnd(const std::string& program, const std::vector<std::string>& extraEnvironment) {
    FinishedRun run;
    const Launched launched = launch(program, extraEnvironment, false);
    if (!launched.failure.empty()) {
        run.failure = launched.failure;
        return run;
    }
    const Ended ended = waitForEnd(launched.pid);
    if (!ended.failure.empty()) {
        // Exit code 3 gives exitCode 3; code 127 or a signal gives a failure text and leaves
        // exitCode at -1.
        run.failure = ended.failure;
    } else if (WIFEXITED(ended.waitStatus) && WEXITSTATUS(ended.waitStatus) != 127) {
        run.exitCode = WEXITSTATUS(ended.waitStatus);
    } else {
        run.failure = program + ": " +
                      (WIFEXITED(ended.waitStatus) ? "could not be started" : describeEnd(ended.waitStatus));
    }
    return run;
}

std::string ownDirectory() {
    char path[PATH_MAX];
    // readlink adds no terminating null, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    // For example, /opt/tools/bench gives /opt/tools.
    return slash == std::string::npos ? "." : executable.substr(0, slash);
}

} // namespace bench
