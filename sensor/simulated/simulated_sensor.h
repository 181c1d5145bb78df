#pragma once

#include "sensor/hid_access.h"
#include "sensor/simulated/sensor_script.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace sensor {

// A HID access layer with a simulated wheel sensor behind it, for running and testing the
// program without the device. Toward the program it behaves as the real layer does: events
// are posted to the window from a thread of its own, each input report is announced by one
// input report ready event and waits in its device's queue until Read takes it.
//
// Without a script it drives: about one second after Connect the sensor (04D8:0000) is
// plugged in (a device plugged event, then a device list changed event), and once read
// notification is on it sends one counter frame per metre of a car at a steady 50 km/h,
// the count starting at 0 and going up by one each frame, wrapping to 0 after 99999.
// With a script it plays the script's steps instead (sensor_script.h).
//
// Devices: handles are issued from 1 up and never reused, so a device plugged in again has a
// new handle; the IDs of a device that is gone are still answered; a handle never issued
// reads as IDs 0. A report is one data byte, read as byte 0 the report ID 0, byte 1 the byte.
// Reports are queued only while read notification is on for the device; pulling a device
// out drops its queue, switching notification off keeps what is queued.
class SimulatedSensor : public HidAccess {
public:
    // Drives as described above.
    SimulatedSensor();
    // Plays `steps` in order, then leaves the devices as they are.
    explicit SimulatedSensor(std::vector<ScriptStep> steps);
    ~SimulatedSensor() override;

    SimulatedSensor(const SimulatedSensor&) = delete;
    SimulatedSensor& operator=(const SimulatedSensor&) = delete;

    // Starts playing; `window` must outlive Disconnect(). No device is attached before the
    // first plug, so nothing is posted at once. The play runs once: a later call is ignored.
    void Connect(MessageTarget* window) override;
    // Stops playing and joins the thread; nothing is posted once it returns. Also on destruction.
    void Disconnect() override;

    DeviceHandle GetHandle(std::uint32_t vendorId, std::uint32_t productId) override;
    std::uint32_t GetVendorID(DeviceHandle device) override;
    std::uint32_t GetProductID(DeviceHandle device) override;
    // Writes at most two bytes, fewer when the buffer is shorter.
    bool Read(DeviceHandle device, std::span<std::uint8_t> buffer) override;
    // Fails for a handle never issued, and for switching on a device that is gone.
    ReadNotifyResult SetReadNotify(DeviceHandle device, bool notify) override;

private:
    struct Device {
        UsbIds ids;
        bool attached = true;
        bool notify = false;
        std::deque<std::uint8_t> reports;
    };

    void play();
    void drive();
    // The player's steps; each returns false once Disconnect() asks it to stop.
    bool playStep(const ScriptStep& step);
    bool plug(UsbIds ids);
    bool unplug(UsbIds ids);
    bool post(std::uint32_t code, DeviceHandle device);
    bool send(std::span<const std::uint8_t> bytes);
    bool waitUntilSensorIsRead();
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

    // Need mutex_ held.
    std::optional<DeviceHandle> attachedHandle(UsbIds ids) const; // at most one device has them
    Device* deviceOf(DeviceHandle device);
    bool sensorIsRead() const;

    const std::optional<std::vector<ScriptStep>> script_;
    MessageTarget* window_ = nullptr;
    std::thread player_;
    bool started_ = false;

    // Guards everything below. The player thread and the calls of the user-interface thread
    // take it for their reads and changes only; no message is posted while it is held, so a
    // window may handle the message in any way it likes.
    mutable std::mutex mutex_;
    std::condition_variable changed_; // stopping, or a read notification switched on
    bool stopping_ = false;
    std::map<DeviceHandle, Device> devices_;
    DeviceHandle nextHandle_ = 1;
};

} // namespace sensor
