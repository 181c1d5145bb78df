/*
 * Finds openbox on the search path, launches it and polls the X server until a window manager has
 * announced itself. The object owns the process: its destructor asks openbox to end and reaps it.
 */
#include "bench/window_manager.h"

#include "bench/child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::chrono::seconds kManagingDeadline{10};

std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin");
    // Folders are tried in their order, so the first executable match wins, as in a shell.
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

} // namespace

std::optional<WindowManager> WindowManager::start(FirstDamageWatch& watch, std::string& failure) {
    const std::string openbox = onPath("openbox");
    if (openbox.empty()) {
        failure = "openbox is not installed";
        return std::nullopt;
    }
    const Launched launched = launch(openbox, {}, true);
    if (!launched.failure.empty()) {
        failure = launched.failure;
        return std::nullopt;
    }
    // Owning the process before the wait means that giving up below also ends openbox, through the
    // destructor.
    WindowManager manager(launched.pid);
    // A manager owns the screen's WM_S0 selection once it manages the screen (ICCCM).
    const auto giveUp = std::chrono::steady_clock::now() + kManagingDeadline;
    while (std::chrono::steady_clock::now() < giveUp) {
        // An owner of 0 means that nobody holds the selection yet.
        if (const std::uint32_t owner = watch.selectionOwner("WM_S0"); owner != 0) {
            watch.leaveOutClientOf(owner);
            return manager;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    failure = "openbox did not come to manage the screen";
    return std::nullopt;
}

WindowManager::~WindowManager() {
    // A moved-from object holds -1, which kill would take as every process it may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitForEnd(pid_);
    }
}

} // namespace bench
