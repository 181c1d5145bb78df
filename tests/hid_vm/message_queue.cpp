/*
 * Hands messages from posting threads to a taking thread through one deque under a mutex, counting
 * them as they go in. Takers, count waiters and held posters share one condition variable, so
 * changes wake all of them and each tests its own condition again.
 */
#include "tests/hid_vm/message_queue.h"

#include "sensor/hid_access.h"

namespace hid_vm {

void MessageQueue::postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) {
    {
        std::unique_lock lock(mutex_);
        // A held poster stops before its message is queued or counted, so neither next() nor
        // waitPosted() sees it until release(). The wait gives up the mutex, so other threads can
        // still post and take.
        if (number == sensor::kHidEventMessage && held_ == wParam) {
            holding_ = true;
            posted_.notify_all();
            posted_.wait(lock, [this] { return !held_; });
            holding_ = false;
        }
        pending_.push_back({number, wParam, lParam, 0});
        ++postedCount_;
        if (number == sensor::kHidEventMessage) {
            ++postedByEventCode_[wParam];
        }
    }
    posted_.notify_all();
}

std::optional<sensor::WindowMessage> MessageQueue::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, timeout, [this] { return !pending_.empty(); })) {
        return std::nullopt;
    }
    const sensor::WindowMessage message = pending_.front();
    pending_.pop_front();
    return message;
}

bool MessageQueue::waitPosted(std::uint32_t eventCode, std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // A code never posted gets a zero entry here, so a count of 0 succeeds at once.
    return posted_.wait_for(lock, timeout, [&] { return postedByEventCode_[eventCode] >= count; });
}

std::size_t MessageQueue::postedCount() {
    std::lock_guard lock(mutex_);
    return postedCount_;
}

void MessageQueue::holdNext(std::uint32_t eventCode) {
    std::lock_guard lock(mutex_);
    held_ = eventCode;
}

bool MessageQueue::waitHeld(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return holding_; });
}

void MessageQueue::release() {
    {
        std::lock_guard lock(mutex_);
        held_.reset();
    }
    posted_.notify_all();
}

} // namespace hid_vm
