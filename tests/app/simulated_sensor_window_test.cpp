#include "app/FAIREZR.h"
#include "app/french_user_interface.h"
#include "sensor/hid_access.h"
#include "sensor/simulated/counter_frame.h"
#include "sensor/simulated/sensor_script.h"
#include "sensor/simulated/simulated_sensor.h"
#include "tests/app/fake_dialogs.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <span>
#include <sstream>

namespace {

// The simulated sensor as the window reaches it, with a gate on the way of its messages: having
// passed on its first `messagesBeforeGate` messages, the sensor's thread waits in postMessage()
// until open(). What the script does after them waits for the test, not for the clock. The
// sensor posts no message while it holds its own lock, so the window reads it meanwhile.
class GatedSensor final : public sensor::HidAccess, private sensor::MessageTarget {
public:
    GatedSensor(sensor::HidAccess& sensor, std::size_t messagesBeforeGate)
        : sensor_(sensor), messagesBeforeGate_(messagesBeforeGate) {}
    // Stops the sensor; what it still posts goes nowhere, the window being gone.
    ~GatedSensor() override {
        {
            const std::lock_guard lock(mutex_);
            window_ = nullptr;
        }
        Disconnect();
    }

    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

    void Connect(sensor::MessageTarget* window) override {
        {
            const std::lock_guard lock(mutex_);
            window_ = window;
        }
        sensor_.Connect(this);
    }
    // Opens the gate first: the sensor's thread, which Disconnect joins, may be waiting in it.
    void Disconnect() override {
        open();
        sensor_.Disconnect();
    }
    sensor::DeviceHandle GetHandle(std::uint32_t vendorId, std::uint32_t productId) override {
        return sensor_.GetHandle(vendorId, productId);
    }
    std::uint32_t GetVendorID(sensor::DeviceHandle device) override { return sensor_.GetVendorID(device); }
    std::uint32_t GetProductID(sensor::DeviceHandle device) override { return sensor_.GetProductID(device); }
    bool Read(sensor::DeviceHandle device, std::span<std::uint8_t> buffer) override {
        return sensor_.Read(device, buffer);
    }
    sensor::ReadNotifyResult SetReadNotify(sensor::DeviceHandle device, bool notify) override {
        return sensor_.SetReadNotify(device, notify);
    }

private:
    void postMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam) override {
        std::unique_lock lock(mutex_);
        if (window_ != nullptr) {
            window_->postMessage(number, wParam, lParam);
        }
        ++posted_;
        opened_.wait(lock, [this] { return open_ || posted_ < messagesBeforeGate_; });
    }

    sensor::HidAccess& sensor_;
    const std::size_t messagesBeforeGate_;
    // Guards window_, posted_ and open_; held while a message is passed on, which the
    // application window takes from any thread without waiting.
    std::mutex mutex_;
    std::condition_variable opened_;
    sensor::MessageTarget* window_ = nullptr;
    std::size_t posted_ = 0;
    bool open_ = false;
};

} // namespace

// The whole program in one process, with the simulated sensor playing a script in place of the
// USB one: the link status, the live distance, and landmarks captured as the operator would.
class SimulatedSensorWindowTest : public QObject {
    Q_OBJECT

private:
    // The messages of a script's first lines, "plug" and "list-changed".
    static constexpr std::size_t kPlugAndListChange = 2;

    static std::unique_ptr<sensor::SimulatedSensor> playing(const char* text) {
        std::istringstream in(text);
        sensor::SensorScript script = sensor::parseSensorScript(in);
        if (script.error) {
            qFatal("bad script line %d: %s", script.error->line, script.error->message.c_str());
        }
        return std::make_unique<sensor::SimulatedSensor>(std::move(script.steps));
    }

    template <typename T> static T* control(QWidget& window, const char* name) {
        return window.findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase() { setUpFrenchUserInterface(*qApp); }

    // The unplug waits at the gate until the frame is shown: pulling the sensor out drops the
    // reports it still holds.
    void linkStatusFollowsPlugAndUnplug() {
        const auto sensor = playing("plug\nlist-changed\nwait-read\nframe 7\nunplug\n");
        GatedSensor gated(*sensor, kPlugAndListChange + sensor::counterFrame(7).size());
        FakeDialogs dialogs;
        Application application(QStringLiteral("/usr/bin/fairezr-sim"), dialogs);
        Tfiche_mere window(application, gated, dialogs);
        QLabel* status = control<QLabel>(window, "port_connect");
        QFrame* square = control<QFrame>(window, "Panel1");

        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Interface USB connectée !"), 10000);
        QCOMPARE(square->palette().color(QPalette::Window), QColor(0, 128, 0));
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(window, "lab_kms")->text(), QStringLiteral("7"), 10000);
        gated.open();
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Interface USB déconnectée !"), 10000);
        QCOMPARE(square->palette().color(QPalette::Window), QColor(255, 0, 0));
    }

    // The second frame waits at the gate while the test captures at the first; the test waits
    // on what the window shows, never on the clock.
    void landmarksCapturedWhileDriving() {
        const auto sensor = playing("plug\nlist-changed\nwait-read\n"
                                    "frame 412\n"
                                    "frame 1375\n");
        GatedSensor gated(*sensor, kPlugAndListChange + sensor::counterFrame(412).size());
        FakeDialogs dialogs;
        Application application(QStringLiteral("/usr/bin/fairezr-sim"), dialogs);
        Tfiche_mere window(application, gated, dialogs);
        QLabel* distance = control<QLabel>(window, "lab_kms");
        QLineEdit* comment = control<QLineEdit>(window, "commentaire");

        QTRY_COMPARE_WITH_TIMEOUT(distance->text(), QStringLiteral("412"), 10000);
        QTest::mouseClick(control<QPushButton>(window, "Button1"), Qt::LeftButton);
        QCOMPARE(control<QLabel>(window, "lab_repere")->text(), QStringLiteral("00412"));
        comment->setText(QStringLiteral("POTEAU"));
        QTest::mouseClick(control<QPushButton>(window, "VALIDER"), Qt::LeftButton);
        QCOMPARE(distance->text(), QStringLiteral("412")); // still before the second frame

        gated.open();
        QTRY_COMPARE_WITH_TIMEOUT(distance->text(), QStringLiteral("1375"), 10000);
        QTest::mouseClick(control<QPushButton>(window, "Button1"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(window, "VALIDER"), Qt::LeftButton);

        QCOMPARE(control<QPlainTextEdit>(window, "Memo1")->toPlainText(), QStringLiteral("00412\n01375\n"));
        QCOMPARE(control<QPlainTextEdit>(window, "Memo2")->toPlainText(), QStringLiteral("POTEAU\n\n"));
        QCOMPARE(distance->text(), QStringLiteral("1375"));
    }
};

QTEST_MAIN(SimulatedSensorWindowTest)
#include "simulated_sensor_window_test.moc"
