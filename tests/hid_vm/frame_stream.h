#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace hid_vm {

// A sensor that keeps sending: the counter frame of the count it is given, again and again, a
// frame every kFramePeriod, from a thread of its own, until it is destroyed. A report the
// device refuses (it is unplugged, or its host does not read it) is given up and the frame goes
// on, as a sensor's would.
class FrameStream {
public:
    static constexpr auto kFramePeriod = std::chrono::milliseconds(4);

    // `send` sends one report of one data byte; it may block for a while.
    FrameStream(std::function<bool(std::uint8_t)> send, std::uint32_t count);
    ~FrameStream();
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // From the next frame on, the frames carry this count.
    void show(std::uint32_t count) { count_ = count; }

private:
    std::atomic<std::uint32_t> count_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace hid_vm
