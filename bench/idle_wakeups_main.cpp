// Idle wake-ups: how often the HID layer's threads wake while the sensor is attached, read and
// silent. The real layer (SystemHidAccess, its watcher on the real udev monitor, its reader on a
// HidrawDevice) reads a sensor whose node is a pipe that nobody writes to; every context switch
// of its threads over the window is a wake-up. The reference, measured in the same run, is a
// thread that waits on such a pipe with a 50 ms time-out, as the layer's reader once did.
#include "bench/bench_report.h"
#include "sensor/access/diagnostics.h"
#include "sensor/access/periodic_change_notifier.h"
#include "sensor/access/system_hid_access.h"
#include "sensor/hid_access.h"
#include "sensor/linux/hidraw_device.h"
#include "sensor/linux/udev_change_notifier.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kWindow = std::chrono::seconds(5);
constexpr auto kSettling = std::chrono::milliseconds(300);
constexpr int kFormerReadTimeoutMilliseconds = 50;
const std::string kSensorNode = "/dev/silent-wheel-sensor";

std::set<std::string> tasks() {
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(task.path().filename());
    }
    return ids;
}

// Voluntary and involuntary context switches of a thread of this process so far.
long contextSwitches(const std::string& task) {
    std::ifstream status("/proc/self/task/" + task + "/status");
    long switches = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
            switches += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return switches;
}

long contextSwitches(const std::set<std::string>& threads) {
    long switches = 0;
    for (const std::string& thread : threads) {
        switches += contextSwitches(thread);
    }
    return switches;
}

// The sensor alone, on a pipe that stays silent; changes watched as the real backend does.
class SilentSensorBackend final : public sensor::HidBackend {
public:
    explicit SilentSensorBackend(int node) : node_(node) {}

    fairezr::Result<void> init() override { return {}; }
    fairezr::Result<void> exit() override { return {}; }
    std::vector<sensor::HidDeviceInfo> enumerate() override {
        return {{kSensorNode, "silent", static_cast<std::uint16_t>(sensor::kSensorVendorId),
                 static_cast<std::uint16_t>(sensor::kSensorProductId)}};
    }
    sensor::OpenResult open(const std::string&) override {
        return sensor::HidrawDevice::adopt(dup(node_), kSensorNode);
    }
    std::string accessDeniedAdvice() const override { return {}; }
    bool readsStartWithReportId() const override { return true; }
    std::unique_ptr<sensor::DeviceChangeNotifier> watchChanges(sensor::Diagnostics& diagnostics) override {
        return sensor::systemNotifierOrPeriodic(sensor::UdevChangeNotifier::create(diagnostics), "udev",
                                                diagnostics);
    }

private:
    const int node_;
};

// The application window: waits for the first device list change.
class ListChangeWaiter final : public sensor::MessageTarget {
public:
    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t) override {
        if (number == sensor::kHidEventMessage && wParam == sensor::kDeviceListChanged) {
            std::lock_guard lock(mutex_);
            listChanged_ = true;
            changed_.notify_all();
        }
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return listChanged_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool listChanged_ = false;
};

// Waits on a silent pipe as the layer's reader once did, until told to stop.
class FormerReader {
public:
    explicit FormerReader(int node)
        : thread_([this, node] {
              task_ = std::to_string(gettid());
              started_ = true;
              while (!stop_) {
                  pollfd readable{node, POLLIN, 0};
                  poll(&readable, 1, kFormerReadTimeoutMilliseconds);
              }
          }) {
        while (!started_) {
            std::this_thread::yield();
        }
    }
    ~FormerReader() {
        stop_ = true;
        thread_.join();
    }
    const std::string& task() const { return task_; }

private:
    std::atomic<bool> started_ = false;
    std::atomic<bool> stop_ = false;
    std::string task_;
    std::thread thread_;
};

} // namespace

int main() {
    bench::printHeading(
        bench::format("Idle wake-ups of the HID layer's threads, sensor attached, read and silent, "
                      "over %lld s",
                      static_cast<long long>(kWindow.count())));
    std::array<int, 2> sensorPipe{};
    std::array<int, 2> formerPipe{};
    if (pipe(sensorPipe.data()) != 0 || pipe(formerPipe.data()) != 0) {
        bench::printFailure("no pipe for the silent sensor");
        return 1;
    }
    const std::set<std::string> before = tasks();
    ListChangeWaiter window;
    sensor::SystemHidAccess hid(std::make_unique<SilentSensorBackend>(sensorPipe[0]), std::cerr);
    hid.Connect(&window);
    if (!window.wait() ||
        !hid.SetReadNotify(hid.GetHandle(sensor::kSensorVendorId, sensor::kSensorProductId), true)) {
        bench::printFailure("the layer did not read the silent sensor");
        return 1;
    }
    const FormerReader former(formerPipe[0]);
    std::set<std::string> layer;
    for (const std::string& task : tasks()) {
        if (!before.contains(task) && task != former.task()) {
            layer.insert(task);
        }
    }
    std::this_thread::sleep_for(kSettling);

    const long layerBefore = contextSwitches(layer);
    const long formerBefore = contextSwitches(former.task());
    std::this_thread::sleep_for(kWindow);
    const double seconds = std::chrono::duration<double>(kWindow).count();
    const double layerRate = static_cast<double>(contextSwitches(layer) - layerBefore) / seconds;
    const double formerRate = static_cast<double>(contextSwitches(former.task()) - formerBefore) / seconds;
    hid.Disconnect();

    bench::printRow(bench::format("the layer's %zu threads (watcher, reader)", layer.size()),
                    bench::format("%.1f wake-ups/s", layerRate));
    bench::printRow(bench::format("reference: a %d ms read time-out", kFormerReadTimeoutMilliseconds),
                    bench::format("%.1f wake-ups/s", formerRate));
    bench::printRow("ratio",
                    bench::format("%.2f x the reference", formerRate > 0 ? layerRate / formerRate : 0.0));
    bench::printVerdict(layerRate == 0.0, "0 wake-ups/s");
    return 0;
}
