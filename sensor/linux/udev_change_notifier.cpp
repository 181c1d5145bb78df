/*
 * Turns hidraw hotplug events into wakes for one watching thread. create() builds the libudev
 * monitor and two eventfds and hands them to the notifier, whose destructor releases them.
 * waitForChange() sleeps in poll() on all three descriptors, while stop() and lookAgain() wake it
 * by writing to an eventfd. A wake for an event or a request sets lookAgainPending_, which gives
 * the next wait a time limit and so brings one further wake.
 */
#include "sensor/linux/udev_change_notifier.h"

#include "sensor/access/diagnostics.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace sensor {

namespace {

// Long enough for a removal to be complete in sysfs, well within the half second in which a
// change is to be reported.
constexpr int kLookAgainMilliseconds = 100;

std::string errorText(int error) {
    return std::generic_category().message(error);
}

} // namespace

// Each step returns its own failure, and the unique_ptrs free what libudev had handed out up to
// then. The eventfds are plain ints, so they are made last and closed by hand.
fairezr::Result<std::unique_ptr<DeviceChangeNotifier>> UdevChangeNotifier::create(Diagnostics& diagnostics) {
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), &udev_unref);
    if (!context) {
        return fairezr::Failure<>{"udev_new: " + errorText(errno)};
    }
    const char* const source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    std::unique_ptr<udev_monitor, decltype(&udev_monitor_unref)> monitor(
        udev_monitor_new_from_netlink(context.get(), source), &udev_monitor_unref);
    if (!monitor) {
        return fairezr::Failure<>{"udev_monitor_new_from_netlink: " + errorText(errno)};
    }
    // The filter goes in before receiving is enabled, so that no event of another subsystem is
    // queued for the program. libudev returns a negative errno value here, hence the -result in
    // the messages.
    int result = udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr);
    if (result < 0) {
        return fairezr::Failure<>{"udev_monitor_filter_add_match_subsystem_devtype: " + errorText(-result)};
    }
    result = udev_monitor_enable_receiving(monitor.get());
    if (result < 0) {
        return fairezr::Failure<>{"udev_monitor_enable_receiving: " + errorText(-result)};
    }
    const int stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopEvent < 0) {
        return fairezr::Failure<>{"eventfd: " + errorText(errno)};
    }
    const int lookAgainEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (lookAgainEvent < 0) {
        // close() may change errno, so the reason is kept first.
        const int error = errno;
        close(stopEvent);
        return fairezr::Failure<>{"eventfd: " + errorText(error)};
    }
    // From here the notifier owns both libudev objects and both descriptors.
    return std::unique_ptr<DeviceChangeNotifier>(
        new UdevChangeNotifier(diagnostics, context.release(), monitor.release(), stopEvent, lookAgainEvent));
}

UdevChangeNotifier::UdevChangeNotifier(Diagnostics& diagnostics, udev* context, udev_monitor* monitor,
                                       int stopEvent, int lookAgainEvent)
    : diagnostics_(diagnostics), context_(context), monitor_(monitor), stopEvent_(stopEvent),
      lookAgainEvent_(lookAgainEvent) {}

UdevChangeNotifier::~UdevChangeNotifier() {
    close(lookAgainEvent_);
    close(stopEvent_);
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

// True asks the caller to look at the devices again, false ends the watching. For example, a
// remove event at 0 ms returns true; the next call times out at 100 ms and returns true once more;
// the call after that sleeps without limit. Another event within the 100 ms returns true at once
// and starts the delay anew.
bool UdevChangeNotifier::waitForChange() {
    for (;;) {
        std::array<pollfd, 3> watched{{{udev_monitor_get_fd(monitor_), POLLIN, 0},
                                       {stopEvent_, POLLIN, 0},
                                       {lookAgainEvent_, POLLIN, 0}}};
        const int ready =
            poll(watched.data(), watched.size(), lookAgainPending_ ? kLookAgainMilliseconds : -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // poll() reports a bad descriptor through revents, not as a failure. Without this exit the
        // loop would spin, as each poll() would return at once.
        if (ready < 0 || (watched[0].revents & POLLNVAL) != 0) {
            diagnostics_.line(
                "fairezr: watching the HID devices stopped: " +
                (ready < 0 ? "poll: " + errorText(errno) : std::string("invalid udev monitor")));
            return false;
        }
        // Checked before the other wakes, so a stop wins over a change that arrives together with
        // it. The event is not read, so it stays signalled and later calls return false too.
        if (watched[1].revents != 0) {
            return false;
        }
        // A timeout happens only while a second look is pending, as the limit is otherwise -1.
        if (ready == 0) {
            lookAgainPending_ = false;
            return true;
        }
        if (watched[2].revents != 0) {
            std::uint64_t asked = 0;
            // Takes every request made so far: they are all answered by this wake.
            [[maybe_unused]] const ssize_t taken = read(lookAgainEvent_, &asked, sizeof asked);
            lookAgainPending_ = true;
            return true;
        }
        // An error on the monitor means that events were lost: look at the devices anyway.
        const bool eventsLost = (watched[0].revents & POLLERR) != 0;
        // Receiving stands on the left of || so that it also runs when events were lost.
        if (receiveHidrawEvents() || eventsLost) {
            lookAgainPending_ = true;
            return true;
        }
    }
}

void UdevChangeNotifier::stop() {
    signal(stopEvent_, "stop watching the HID devices");
}

void UdevChangeNotifier::lookAgain() {
    signal(lookAgainEvent_, "wake the watcher of the HID devices");
}

// Adds 1 to the eventfd's counter, which keeps the signal until it is read, so one sent while
// nobody is in poll() is not missed.
void UdevChangeNotifier::signal(int event, const char* what) {
    const std::uint64_t one = 1;
    if (write(event, &one, sizeof one) != sizeof one) {
        diagnostics_.line(std::string("fairezr: cannot ") + what + ": " + errorText(errno));
    }
}

// The monitor's socket does not block: this takes what is there. The kernel's events of other
// subsystems wake poll() but are filtered out here by libudev, so they report no change.
bool UdevChangeNotifier::receiveHidrawEvents() {
    bool received = false;
    while (udev_device* const device = udev_monitor_receive_device(monitor_)) {
        received = true;
        udev_device_unref(device);
    }
    return received;
}

} // namespace sensor
