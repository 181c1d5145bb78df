#pragma once

#include "bench/first_damage_watch.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace bench {

// A window manager on the display for the runs that have one: openbox, started here once it
// is needed and ended with the object. The watch leaves its frames out from then on.
class WindowManager {
public:
    // Starts openbox and waits until it manages the screen; nothing, with `failure` set, when it
    // cannot be found or does not come.
    static std::optional<WindowManager> start(FirstDamageWatch& watch, std::string& failure);
    ~WindowManager();
    WindowManager(WindowManager&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    WindowManager& operator=(WindowManager&&) = delete;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    explicit WindowManager(pid_t pid) : pid_(pid) {}

    pid_t pid_;
};

} // namespace bench
