/*
 * Takes messages off the queue on the caller's thread and runs each through the device event hook,
 * keeping the link status and distance that come out. handleUntil() is the loop and handle() its
 * single step; the other methods read the counts and the event log that handle() leaves behind. No
 * lock guards that state, so it belongs to the thread that handles the messages.
 */
#include "tests/hid_vm/link_window.h"

#include <sstream>

namespace hid_vm {

bool LinkWindow::handleUntil(const std::function<bool(const LinkWindow&)>& shows,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!shows(*this)) {
        // Rounds down to whole milliseconds: with 0.4 ms left the count is 0, and the loop gives
        // up without asking the queue.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const std::optional<sensor::WindowMessage> message =
            left.count() > 0 ? queue_.next(left) : std::nullopt;
        if (!message) {
            return false;
        }
        handle(*message);
    }
    return true;
}

std::string LinkWindow::describe() const {
    std::ostringstream text;
    text << "link status " << (status_ ? static_cast<int>(*status_) : -1) << ", DIST "
         << (liveDistance_ ? std::to_string(*liveDistance_) : "none") << ", "
         << handled(sensor::kInputReportReady) << " reports; events:";
    for (const test_support::HidEvent& event : events_) {
        text << ' ' << event;
    }
    return text.str();
}

std::size_t LinkWindow::handled(std::uint32_t eventCode) const {
    const auto found = handled_.find(eventCode);
    return found == handled_.end() ? 0 : found->second;
}

bool LinkWindow::listChangedAfter(std::size_t from, std::uint32_t eventCode) const {
    bool came = false;
    for (std::size_t index = from; index < events_.size(); ++index) {
        // Tested before `came` is updated, so the change must be a later event: when eventCode is
        // itself kDeviceListChanged, it takes two of them.
        if (came && events_[index].code == sensor::kDeviceListChanged) {
            return true;
        }
        came = came || events_[index].code == eventCode;
    }
    return false;
}

void LinkWindow::handle(const sensor::WindowMessage& message) {
    ++handled_[message.wParam];
    if (message.wParam != sensor::kInputReportReady) {
        events_.push_back({message.wParam, message.lParam});
    }
    const sensor::DeviceEventHook::Outcome outcome = hook_.handle(message);
    // An outcome without a value leaves the last one shown in place.
    if (outcome.linkStatus) {
        status_ = outcome.linkStatus;
        statusesShown_.push_back(*outcome.linkStatus);
    }
    if (outcome.liveDistance) {
        liveDistance_ = outcome.liveDistance;
    }
}

} // namespace hid_vm
