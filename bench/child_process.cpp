#include "bench/child_process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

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

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child after fork: only async-signal-safe calls, then exec; _exit(127) when it fails.
[[noreturn]] void execChild(const char* program, char** argv, char** envp, int keepFd, bool quiet) {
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
    _exit(127);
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

} // namespace

SignalledRun runUntilSignal(const std::string& program, std::chrono::seconds deadline, bool keepOutput) {
    SignalledRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.failure = systemError("pipe2");
        return run;
    }
    std::vector<std::string> environment =
        environmentWith({std::string(kSignalFdVariable) + "=" + std::to_string(pipeFds[1])});
    std::vector<char*> envp = pointersTo(environment);
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), nullptr};

    // What we printed so far comes out before anything the child prints.
    std::fflush(nullptr);
    const auto launched = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        run.failure = systemError("fork");
        close(pipeFds[0]);
        close(pipeFds[1]);
        return run;
    }
    if (child == 0) {
        execChild(program.c_str(), argv, envp.data(), pipeFds[1], !keepOutput);
    }
    close(pipeFds[1]);

    pollfd signalled{.fd = pipeFds[0], .events = POLLIN, .revents = 0};
    const auto timeoutMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count();
    int ready = 0;
    do {
        ready = poll(&signalled, 1, static_cast<int>(timeoutMilliseconds));
    } while (ready < 0 && errno == EINTR);
    char byte = 0;
    if (ready > 0 && read(pipeFds[0], &byte, 1) == 1) {
        run.untilSignal = std::chrono::steady_clock::now() - launched;
    } else {
        run.failure = ready < 0 ? systemError("poll") : "no first paint within the deadline";
        if (kill(child, SIGKILL) != 0) {
            run.failure += "; " + systemError("kill");
        }
    }
    close(pipeFds[0]);

    rusage usage{};
    pid_t ended = 0;
    do {
        ended = wait4(child, &run.waitStatus, 0, &usage);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0) {
        run.failure = systemError("wait4");
        return run;
    }
    run.peakKilobytes = usage.ru_maxrss;
    if (run.failure.empty() && !(WIFEXITED(run.waitStatus) && WEXITSTATUS(run.waitStatus) == 0)) {
        run.failure = program + ": " + describeEnd(run.waitStatus);
    }
    return run;
}

FinishedRun runToEnd(const std::string& program, const std::vector<std::string>& extraEnvironment) {
    FinishedRun run;
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> envp = pointersTo(environment);
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), nullptr};

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        run.failure = systemError("fork");
        return run;
    }
    if (child == 0) {
        execChild(program.c_str(), argv, envp.data(), -1, false);
    }
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0) {
        run.failure = systemError("waitpid");
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 127) {
        run.exitCode = WEXITSTATUS(status);
    } else {
        run.failure = program + ": " + (WIFEXITED(status) ? "could not be started" : describeEnd(status));
    }
    return run;
}

std::string ownDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? "." : executable.substr(0, slash);
}

} // namespace bench
