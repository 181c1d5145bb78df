/*
 * Sends counter frames byte by byte from a background thread, reading the count once per frame so
 * that no frame mixes two counts.
 */
#include "tests/hid_vm/frame_stream.h"

#include "sensor/simulated/counter_frame.h"

namespace hid_vm {

FrameStream::FrameStream(std::function<bool(std::uint8_t)> send, std::uint32_t count)
    : count_(count), thread_([this, send = std::move(send)] {
          while (!stop_) {
              for (const std::uint8_t dataByte : sensor::counterFrame(count_)) {
                  send(dataByte);
              }
              std::this_thread::sleep_for(kFramePeriod);
          }
      }) {}

FrameStream::~FrameStream() {
    // The join waits out the frame under way and its pause.
    stop_ = true;
    thread_.join();
}

} // namespace hid_vm
