#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace bench {

// The environment variable that gives a start-up probe the pipe on which it tells that its
// first paint begins.
inline constexpr const char* kPaintBeganFdVariable = "FAIREZR_BENCH_PAINT_BEGAN_FD";

// The X server's view of a start-up: it sees a window's first paint when the window is first
// drawn on (the DAMAGE extension reports it). The watch connects to the display of
// $DISPLAY, gets every top-level window made from then on and asks for its damages. Windows
// made by a client it was told to leave out (the window manager's frames) and its own are not
// watched; every other new client's are: the program started, whose top-level windows are its
// main window and windows that are never drawn on (Qt's client leader). A window manager that
// moves a window once it is mapped makes the server move its bits, which is a damage too: only
// a damage after the probe said that its paint begins counts.
class FirstDamageWatch {
public:
    // Connects; nothing, with `failure` set, when there is no display or no DAMAGE.
    static std::optional<FirstDamageWatch> open(std::string& failure);
    ~FirstDamageWatch();
    FirstDamageWatch(FirstDamageWatch&& other) noexcept;
    FirstDamageWatch& operator=(FirstDamageWatch&&) = delete;
    FirstDamageWatch(const FirstDamageWatch&) = delete;
    FirstDamageWatch& operator=(const FirstDamageWatch&) = delete;

    // From now on the windows of the client that owns `window` are left out.
    void leaveOutClientOf(std::uint32_t window);

    // The window that owns the selection `name` (WM_S0: the window manager's), or 0.
    std::uint32_t selectionOwner(const char* name);

    // Forgets what came before: events of earlier runs are dropped. Called before a launch.
    void rearm();

    // Waits until a new window is drawn on after a byte came on `paintBegan`; when it was, or
    // nothing after `deadline` or when the pipe closed before its byte.
    std::optional<std::chrono::steady_clock::time_point> waitForFirstPaint(int paintBegan,
                                                                           std::chrono::seconds deadline);

private:
    FirstDamageWatch(xcb_connection_t* connection, std::uint32_t root, std::uint8_t firstDamageEvent);
    // Handles one event; true at a damage that counts.
    bool handle(void* event, bool paintBegan);
    std::uint32_t clientOf(std::uint32_t resource) const;

    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::uint8_t firstDamageEvent_;
    std::uint32_t resourceMask_;
    std::uint32_t ownClient_;
    std::optional<std::uint32_t> leftOutClient_;
};

} // namespace bench
