// wine_vm_sensor_driver: the guest's sensors, on command, for the test of the Windows program.
// Reads one command a line on standard input and answers each with one line on standard output,
// "ok", "ok NODE" or "error REASON", once the command is carried out:
//
//   plug DEVICE         plugs it in and waits for its hidraw node; answers "ok /dev/hidrawN"
//   unplug DEVICE       pulls it out and waits until its hidraw node is gone
//   frame DEVICE COUNT  sends the sensor's frame for COUNT (five digit reports and the end of
//                       frame) once the node is open, as it is from Wine's first look at it
//   stream COUNT        the uhid sensor sends the frame of COUNT every 200 ms from now on, for
//                       the tests that read it; plugging or pulling it out leaves that on
//
// DEVICE is "sensor" (a uhid device 04D8:0000 with the sensor's report descriptor), "other"
// (uhid, another product of the same vendor, 04D8:003F, with the same descriptor, so that only
// its IDs tell it apart) or "gadget" (the sensor as a USB device on dummy_hcd, see usb_gadget.h).
// Ends at the end of its input.
#include "sensor/simulated/counter_frame.h"
#include "tests/hid_vm/uhid_device.h"
#include "tests/hid_vm/usb_gadget.h"
#include "tests/support/report_descriptors.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Generous: the guest runs under full emulation, and Wine opens a new node a while after it
// appears.
constexpr auto kNodeTimeout = 20s;

constexpr std::uint32_t kOtherProductId = 0x003F;

// The three devices, each made at its first use and kept until the end.
class Devices {
public:
    std::string plug(const std::string& device) {
        if (device == "gadget") {
            if (!gadget_) {
                // On the guest's first USB port, its only one here.
                gadget_ = std::make_unique<hid_vm::UsbGadget>(0, 0x04D8, 0x0000,
                                                              test_support::kDescriptorWithoutReportId);
            }
            gadget_->plug();
            const std::optional<std::string> node = gadget_->waitListed(kNodeTimeout);
            if (!node) {
                throw std::runtime_error("the gadget got no hidraw node");
            }
            return "ok " + *node;
        }
        hid_vm::UhidDevice& uhid = uhidDevice(device);
        uhid.plug();
        if (!uhid.waitListed(kNodeTimeout)) {
            throw std::runtime_error("the " + device + " got no hidraw node");
        }
        return "ok " + uhid.node().value_or("?");
    }

    std::string unplug(const std::string& device) {
        if (device == "gadget") {
            gadget().unplug();
            if (!gadget_->waitUnlisted(kNodeTimeout)) {
                throw std::runtime_error("the gadget's hidraw node stays");
            }
            return "ok";
        }
        hid_vm::UhidDevice& uhid = uhidDevice(device);
        uhid.unplug();
        // The node goes once its last reader has closed it.
        const auto deadline = std::chrono::steady_clock::now() + kNodeTimeout;
        while (uhid.node()) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("the " + device + "'s hidraw node stays");
            }
            std::this_thread::sleep_for(10ms);
        }
        return "ok";
    }

    std::string stream(std::uint32_t count) {
        if (streamer_.joinable()) {
            throw std::runtime_error("the sensor streams already");
        }
        hid_vm::UhidDevice& sensor = uhidDevice("sensor");
        streamer_ = std::jthread([&sensor, count](std::stop_token stop) {
            const sensor::CounterFrame frame = sensor::counterFrame(count);
            while (!stop.stop_requested()) {
                // Reports sent while the device is out or not open are refused or dropped.
                for (const std::uint8_t byte : frame) {
                    sensor.sendInput(std::span(&byte, 1));
                }
                // Slow enough for Wine under emulation, which takes each report through
                // several processes: faster, the kernel's queue for Wine overflows.
                std::this_thread::sleep_for(200ms);
            }
        });
        return "ok";
    }

    std::string frame(const std::string& device, std::uint32_t count) {
        const sensor::CounterFrame frame = sensor::counterFrame(count);
        if (device == "gadget") {
            for (const std::uint8_t byte : frame) {
                if (!gadget().sendInput(std::span(&byte, 1))) {
                    throw std::runtime_error("the gadget's endpoint took no report");
                }
            }
            return "ok";
        }
        hid_vm::UhidDevice& uhid = uhidDevice(device);
        if (!uhid.waitOpened(kNodeTimeout)) {
            throw std::runtime_error("nobody opened the " + device + "'s node");
        }
        for (const std::uint8_t byte : frame) {
            if (!uhid.sendInput(std::span(&byte, 1))) {
                throw std::runtime_error("the kernel refused the " + device + "'s report");
            }
        }
        return "ok";
    }

private:
    hid_vm::UhidDevice& uhidDevice(const std::string& device) {
        if (device == "sensor") {
            if (!sensor_) {
                sensor_ = std::make_unique<hid_vm::UhidDevice>(hid_vm::UhidIdentity{
                    "fairezr wheel sensor", 0x04D8, 0x0000, test_support::kDescriptorWithoutReportId});
            }
            return *sensor_;
        }
        if (device == "other") {
            if (!other_) {
                other_ = std::make_unique<hid_vm::UhidDevice>(hid_vm::UhidIdentity{
                    "another product", 0x04D8, kOtherProductId, test_support::kDescriptorWithoutReportId});
            }
            return *other_;
        }
        throw std::runtime_error("no device named " + device);
    }

    hid_vm::UsbGadget& gadget() {
        if (!gadget_) {
            throw std::runtime_error("the gadget was never plugged");
        }
        return *gadget_;
    }

    std::unique_ptr<hid_vm::UhidDevice> sensor_;
    std::unique_ptr<hid_vm::UhidDevice> other_;
    std::unique_ptr<hid_vm::UsbGadget> gadget_;
    std::jthread streamer_; // last: stops before the devices go
};

std::string carryOut(Devices& devices, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    std::string device;
    words >> command >> device;
    if (command == "plug") {
        return devices.plug(device);
    }
    if (command == "unplug") {
        return devices.unplug(device);
    }
    std::uint32_t count = 0;
    if (command == "stream" && std::istringstream(device) >> count && count <= sensor::kLargestCount) {
        return devices.stream(count);
    }
    if (command == "frame" && words >> count && count <= sensor::kLargestCount) {
        return devices.frame(device, count);
    }
    throw std::runtime_error("unknown command: " + line);
}

} // namespace

int main() {
    Devices devices;
    for (std::string line; std::getline(std::cin, line);) {
        std::string answer;
        try {
            answer = carryOut(devices, line);
        } catch (const std::exception& error) {
            answer = std::string("error ") + error.what();
        }
        std::cout << answer << std::endl;
    }
}
