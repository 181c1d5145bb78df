/*
 * Collects posted window messages in a queue that test threads read, with one mutex over all state
 * and one condition variable for every kind of wait. A post appends its message, raises the totals
 * and wakes all waiters, and each waiter then checks its own condition again under the lock.
 * Taking a message shortens the queue but leaves the totals alone, so waits on totals still count
 * messages already taken.
 */
#include "tests/support/recording_target.h"

#include <gtest/gtest.h>

namespace test_support {

std::ostream& operator<<(std::ostream& out, const HidEvent& event) {
    return out << "{code " << event.code << ", device " << event.device << "}";
}

namespace {

HidEvent eventOf(const sensor::WindowMessage& message) {
    return {message.wParam, message.lParam};
}

std::vector<HidEvent> eventsOf(const std::deque<sensor::WindowMessage>& messages) {
    std::vector<HidEvent> events;
    events.reserve(messages.size());
    for (const sensor::WindowMessage& message : messages) {
        events.push_back(eventOf(message));
    }
    return events;
}

} // namespace

void RecordingTarget::postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) {
    {
        std::unique_lock lock(mutex_);
        if (closed_) {
            // Not fatal: the late message is still kept and counted below.
            ADD_FAILURE() << "message posted after the window was closed: code " << wParam;
        }
        EXPECT_EQ(number, sensor::kHidEventMessage);
        if (held_ == wParam) {
            ++holding_;
            // Wakes waitHeld(), which waits on the same condition variable.
            posted_.notify_all();
            // The wait gives up the mutex, so other threads can post meanwhile and a held message
            // is kept behind theirs: hold 1, post 1, post 2, release gives 2, 1.
            posted_.wait(lock, [this, wParam] { return held_ != wParam; });
            --holding_;
        }
        kept_.push_back({number, wParam, lParam, 0});
        ++postedCount_;
        ++postedByEventCode_[wParam];
    }
    // Waiters have different conditions, so waking just one could wake the wrong one.
    posted_.notify_all();
}

std::vector<HidEvent> RecordingTarget::events() const {
    std::lock_guard lock(mutex_);
    return eventsOf(kept_);
}

std::vector<HidEvent> RecordingTarget::waitForEvents(std::size_t count,
                                                     std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The result is ignored: after a timeout the caller gets the fewer events there are.
    posted_.wait_for(lock, timeout, [&] { return kept_.size() >= count; });
    return eventsOf(kept_);
}

bool RecordingTarget::waitForEvent(const HidEvent& event, std::size_t from,
                                   std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [&] {
        // An index into what is kept now: after one next(), the event at 3 is at 2.
        for (std::size_t i = from; i < kept_.size(); ++i) {
            if (eventOf(kept_[i]) == event) {
                return true;
            }
        }
        return false;
    });
}

std::optional<sensor::WindowMessage> RecordingTarget::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, timeout, [this] { return !kept_.empty(); })) {
        return std::nullopt;
    }
    const sensor::WindowMessage message = kept_.front();
    kept_.pop_front();
    return message;
}

std::vector<HidEvent> RecordingTarget::takeEvents(std::size_t count) {
    std::vector<HidEvent> events;
    while (events.size() < count) {
        // Each message gets a full deadline of its own, not a share of one.
        const std::optional<sensor::WindowMessage> message = next();
        if (!message) {
            ADD_FAILURE() << "only " << events.size() << " of " << count << " events came";
            break;
        }
        events.push_back(eventOf(*message));
    }
    return events;
}

std::size_t RecordingTarget::postedCount() const {
    std::lock_guard lock(mutex_);
    return postedCount_;
}

bool RecordingTarget::waitPosted(std::uint32_t eventCode, std::size_t count,
                                 std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [&] {
        const auto posted = postedByEventCode_.find(eventCode);
        // A code not posted yet has no entry and counts as 0.
        return (posted == postedByEventCode_.end() ? 0 : posted->second) >= count;
    });
}

void RecordingTarget::hold(std::uint32_t eventCode) {
    std::lock_guard lock(mutex_);
    held_ = eventCode;
}

bool RecordingTarget::waitHeld(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return holding_ > 0; });
}

void RecordingTarget::release() {
    {
        std::lock_guard lock(mutex_);
        // An empty hold equals no code, so every parked poster goes on.
        held_.reset();
    }
    posted_.notify_all();
}

void RecordingTarget::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

} // namespace test_support
