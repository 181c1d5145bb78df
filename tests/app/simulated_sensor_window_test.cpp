#include "app/FAIREZR.h"
#include "app/french_user_interface.h"
#include "sensor/simulated/sensor_script.h"
#include "sensor/simulated/simulated_sensor.h"
#include "tests/app/fake_dialogs.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <sstream>

// The whole program in one process, with the simulated sensor playing a script in place of the
// USB one: the link status, the live distance, and landmarks captured as the operator would.
class SimulatedSensorWindowTest : public QObject {
    Q_OBJECT

private:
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

    void linkStatusFollowsPlugAndUnplug() {
        const auto sensor = playing("plug\nlist-changed\nwait-read\nframe 7\npause 300\nunplug\n");
        FakeDialogs dialogs;
        Application application(QStringLiteral("/usr/bin/fairezr-sim"), dialogs);
        Tfiche_mere window(application, *sensor, dialogs);
        QLabel* status = control<QLabel>(window, "port_connect");
        QFrame* square = control<QFrame>(window, "Panel1");

        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Interface USB connectée !"), 10000);
        QCOMPARE(square->palette().color(QPalette::Window), QColor(0, 128, 0));
        QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(window, "lab_kms")->text(), QStringLiteral("7"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Interface USB déconnectée !"), 10000);
        QCOMPARE(square->palette().color(QPalette::Window), QColor(255, 0, 0));
    }

    // The pauses give the test seconds to capture between two frames; it waits on what the
    // window shows, never on the clock.
    void landmarksCapturedWhileDriving() {
        const auto sensor = playing("plug\nlist-changed\nwait-read\n"
                                    "frame 412\npause 3000\n"
                                    "frame 1375\n");
        FakeDialogs dialogs;
        Application application(QStringLiteral("/usr/bin/fairezr-sim"), dialogs);
        Tfiche_mere window(application, *sensor, dialogs);
        QLabel* distance = control<QLabel>(window, "lab_kms");
        QLineEdit* comment = control<QLineEdit>(window, "commentaire");

        QTRY_COMPARE_WITH_TIMEOUT(distance->text(), QStringLiteral("412"), 10000);
        QTest::mouseClick(control<QPushButton>(window, "Button1"), Qt::LeftButton);
        QCOMPARE(control<QLabel>(window, "lab_repere")->text(), QStringLiteral("00412"));
        comment->setText(QStringLiteral("POTEAU"));
        QTest::mouseClick(control<QPushButton>(window, "VALIDER"), Qt::LeftButton);
        QCOMPARE(distance->text(), QStringLiteral("412")); // still before the second frame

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
