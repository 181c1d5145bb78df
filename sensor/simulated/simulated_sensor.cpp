/*
 * Plays a wheel sensor from a thread of its own, either driving at a steady pace or following a
 * script. Connect() starts the thread, which changes the device table under mutex_ and then posts
 * the matching event to the window. The window's side answers by calling SetReadNotify() and
 * Read(), which work on the same table. Disconnect() sets stopping_ and wakes the thread; each
 * player step then returns false, which unwinds play() and lets the join finish.
 */
#include "sensor/simulated/simulated_sensor.h"

#include "sensor/simulated/counter_frame.h"

#include <algorithm>
#include <cassert>

namespace sensor {

namespace {

constexpr UsbIds kSensorIds{kSensorVendorId, kSensorProductId};

// The driver plugs the sensor in after a while, as a person would.
constexpr std::chrono::seconds kPlugDelay{1};
// One metre at 50 km/h: 3600 s / 50000 m.
constexpr std::chrono::milliseconds kOneMetreAt50KmH{72};

} // namespace

SimulatedSensor::SimulatedSensor() = default;

// An empty list still counts as a script: nothing is played, and the sensor does not drive.
SimulatedSensor::SimulatedSensor(std::vector<ScriptStep> steps) : script_(std::move(steps)) {}

// A std::thread destroyed while joinable ends the program, so the join must come first.
SimulatedSensor::~SimulatedSensor() {
    Disconnect();
}

void SimulatedSensor::Connect(MessageTarget* window) {
    assert(window != nullptr);
    if (started_) {
        return;
    }
    started_ = true;
    // Set before the thread starts, so the player can read it without the lock.
    window_ = window;
    player_ = std::thread(&SimulatedSensor::play, this);
}

void SimulatedSensor::Disconnect() {
    {
        // Setting the flag under the lock keeps the player from missing the wake between testing
        // its condition and going to sleep. The lock is released before the join, as the player
        // needs it to see the flag.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // False when Connect() was never called or the thread was joined before, so a repeated call
    // does no harm.
    if (player_.joinable()) {
        player_.join();
    }
}

DeviceHandle SimulatedSensor::GetHandle(std::uint32_t vendorId, std::uint32_t productId) {
    const std::lock_guard lock(mutex_);
    // 0 stands for "not attached"; issued handles start at 1.
    return attachedHandle({vendorId, productId}).value_or(0);
}

std::uint32_t SimulatedSensor::GetVendorID(DeviceHandle device) {
    const std::lock_guard lock(mutex_);
    const Device* found = deviceOf(device);
    return found ? found->ids.vendor : 0;
}

std::uint32_t SimulatedSensor::GetProductID(DeviceHandle device) {
    const std::lock_guard lock(mutex_);
    const Device* found = deviceOf(device);
    return found ? found->ids.product : 0;
}

// Takes one report off the queue, whatever the buffer's size: a one-byte buffer gets just the
// report ID and the data byte is gone. Bytes of the buffer past the second are left as they were.
bool SimulatedSensor::Read(DeviceHandle device, std::span<std::uint8_t> buffer) {
    const std::lock_guard lock(mutex_);
    Device* found = deviceOf(device);
    if (!found || found->reports.empty()) {
        return false;
    }
    const std::uint8_t report[] = {0, found->reports.front()};
    found->reports.pop_front();
    std::copy_n(report, std::min(buffer.size(), std::size(report)), buffer.begin());
    return true;
}

// Switching off a device that is gone succeeds and changes nothing. Switching on wakes the player,
// which may be sitting in waitUntilSensorIsRead().
ReadNotifyResult SimulatedSensor::SetReadNotify(DeviceHandle device, bool notify) {
    const std::lock_guard lock(mutex_);
    Device* found = deviceOf(device);
    if (!found || (!found->attached && notify)) {
        return fairezr::Failure<NotRead>{NotRead::NoDevice, "no such device attached"};
    }
    if (found->attached) {
        found->notify = notify;
        if (notify) {
            changed_.notify_all();
        }
    }
    return {};
}

void SimulatedSensor::play() {
    if (!script_) {
        drive();
        return;
    }
    for (const ScriptStep& step : *script_) {
        if (!playStep(step)) {
            return;
        }
    }
}

void SimulatedSensor::drive() {
    using Clock = std::chrono::steady_clock;
    // The chain stops at the first step that returns false, so a disconnect during the delay posts
    // nothing.
    if (!waitUntil(Clock::now() + kPlugDelay) || !plug(kSensorIds) || !post(kDeviceListChanged, 0)) {
        return;
    }
    std::uint32_t count = 0;
    Clock::time_point nextFrame = Clock::now();
    while (waitUntilSensorIsRead()) {
        // After a wait for reading, the car goes on from now rather than catching up.
        nextFrame = std::max(nextFrame, Clock::now());
        if (!send(counterFrame(count))) {
            return;
        }
        count = count == kLargestCount ? 0 : count + 1;
        // Counted from before the frame was sent, so the time spent sending does not stretch the
        // gap: a frame begun at 1000 ms that takes 5 ms is followed by one due at 1072 ms, not
        // 1077.
        nextFrame += kOneMetreAt50KmH;
        if (!waitUntil(nextFrame)) {
            return;
        }
    }
}

// std::visit needs an overload for each alternative, so a new kind of step does not compile until
// it is handled here.
bool SimulatedSensor::playStep(const ScriptStep& step) {
    struct Player {
        SimulatedSensor& sensor;
        bool operator()(const script::Plug& plug) const { return sensor.plug(plug.device); }
        bool operator()(const script::Unplug& unplug) const { return sensor.unplug(unplug.device); }
        bool operator()(const script::ListChanged&) const { return sensor.post(kDeviceListChanged, 0); }
        bool operator()(const script::SendBytes& send) const { return sensor.send(send.bytes); }
        bool operator()(const script::WaitRead&) const { return sensor.waitUntilSensorIsRead(); }
        bool operator()(const script::Pause& pause) const {
            return sensor.waitUntil(std::chrono::steady_clock::now() + pause.duration);
        }
    };
    return std::visit(Player{*this}, step);
}

bool SimulatedSensor::plug(UsbIds ids) {
    DeviceHandle handle = 0;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        // True means "go on playing", not "plugged": a repeated plug is passed over without an
        // event.
        if (attachedHandle(ids)) {
            return true;
        }
        handle = nextHandle_++;
        // Creates the entry, attached and with notification off by default. Plugging, unplugging
        // and plugging again gives handles 1 and 2.
        devices_[handle].ids = ids;
    }
    return post(kDevicePlugged, handle);
}

bool SimulatedSensor::unplug(UsbIds ids) {
    DeviceHandle handle = 0;
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        const auto attached = attachedHandle(ids);
        if (!attached) {
            return true;
        }
        handle = *attached;
        Device& device = devices_.at(handle);
        // The entry stays in the table so that its IDs can still be looked up. Clearing notify
        // means the sensor must be switched on afresh after the next plug.
        device.attached = false;
        device.notify = false;
        device.reports.clear();
    }
    return post(kDeviceUnplugged, handle);
}

bool SimulatedSensor::post(std::uint32_t code, DeviceHandle device) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
    }
    // Disconnect() joins this thread before it returns, so this post still comes before it.
    window_->postMessage(kHidEventMessage, code, device);
    return true;
}

// The lock is taken anew for every byte, so notification can go off in the middle of a frame and
// the rest is then lost. Lost bytes do not end the play; only stopping returns false.
bool SimulatedSensor::send(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        DeviceHandle handle = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return false;
            }
            const auto sensor = attachedHandle(kSensorIds);
            if (!sensor || !devices_.at(*sensor).notify) {
                continue; // nobody reads the sensor: the byte is lost
            }
            handle = *sensor;
            // Queued before the event is posted, so a Read() made in answer to the event finds the
            // report.
            devices_.at(handle).reports.push_back(byte);
        }
        if (!post(kInputReportReady, handle)) {
            return false;
        }
    }
    return true;
}

// The predicate is tested before sleeping, so a sensor that is read already causes no wait.
bool SimulatedSensor::waitUntilSensorIsRead() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || sensorIsRead(); });
    return !stopping_;
}

// wait_until() returns the predicate's value, true when stopping, hence the negation. A read
// notification also wakes this wait, but the predicate sends it back to sleep until the deadline.
bool SimulatedSensor::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_until(lock, deadline, [this] { return stopping_; });
}

std::optional<DeviceHandle> SimulatedSensor::attachedHandle(UsbIds ids) const {
    for (const auto& [handle, device] : devices_) {
        // Entries of pulled-out devices may have the same IDs, so `attached` must be tested too.
        if (device.attached && device.ids == ids) {
            return handle;
        }
    }
    return std::nullopt;
}

// Finds pulled-out devices as well; null means the handle was never issued. Use the result only
// while the lock is held.
SimulatedSensor::Device* SimulatedSensor::deviceOf(DeviceHandle device) {
    const auto found = devices_.find(device);
    return found == devices_.end() ? nullptr : &found->second;
}

// Notification on another device does not count.
bool SimulatedSensor::sensorIsRead() const {
    const auto sensor = attachedHandle(kSensorIds);
    return sensor && devices_.at(*sensor).notify;
}

} // namespace sensor
