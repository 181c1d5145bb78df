/*
 * Checks how ApplicationWindow hands messages to its hooks. sendMessage is tested as a direct call
 * whose effects are there when it returns; postMessage as a queue emptied by the event loop, also
 * from within a modal loop and with several threads posting. The hooks record what they are given,
 * mostly with lParam as a serial number, so that loss, repetition and disorder all show in a plain
 * comparison of lists.
 */
#include "app/shell/application_window.h"
#include "sensor/hid_access.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kOtherMessage = 0x0010;

} // namespace

class ApplicationWindowTest : public QObject {
    Q_OBJECT

private:
    std::vector<QString> exceptions_;

    // Starts each test with an empty exceptions_, then gives the window a callback that files the
    // text of each error there. The callback holds this, so the window must not outlive the test
    // object.
    std::unique_ptr<ApplicationWindow> makeWindow() {
        exceptions_.clear();
        return std::make_unique<ApplicationWindow>(QStringLiteral("Fairezr"),
                                                   [this](std::exception_ptr error) {
                                                       try {
                                                           // An exception_ptr cannot be read directly;
                                                           // rethrowing it is the way to reach what().
                                                           // Something not derived from std::exception would
                                                           // pass through this callback.
                                                           std::rethrow_exception(error);
                                                       } catch (const std::exception& e) {
                                                           exceptions_.push_back(QString::fromUtf8(e.what()));
                                                       }
                                                   });
    }

private slots:
    void hooksAreAskedInOrderUntilOneConsumes_data() {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("hooksAsked");
        // The second hook would consume too, but must not be reached: only index 0 is expected.
        QTest::newRow("first consumes") << QList<bool>{true, true, false} << 1;
        QTest::newRow("second consumes") << QList<bool>{false, true, false} << 2;
        QTest::newRow("none consumes") << QList<bool>{false, false, false} << 3;
    }

    void hooksAreAskedInOrderUntilOneConsumes() {
        QFETCH(QList<bool>, answers);
        QFETCH(int, hooksAsked);
        auto window = makeWindow();
        QList<int> asked;
        for (int i = 0; i < answers.size(); ++i) {
            // i is captured by value so that each hook keeps its own index; a reference would
            // dangle once the loop is over.
            window->hookMainWindow([&asked, &answers, i](sensor::WindowMessage& message) {
                asked.append(i);
                message.result = 42; // a hook that writes the result: the window sets it back to 0 next time
                return answers[i];
            });
        }
        window->sendMessage(sensor::kHidEventMessage, sensor::kDevicePlugged, 7);
        // The indexes from 0 up to the last hook asked: hooksAsked 2 gives {0, 1}.
        QList<int> expected;
        for (int i = 0; i < hooksAsked; ++i) {
            expected.append(i);
        }
        QCOMPARE(asked, expected);
    }

    void resultIsZeroBeforeEveryHook() {
        auto window = makeWindow();
        QList<std::int32_t> seen;
        window->hookMainWindow([&seen](sensor::WindowMessage& message) {
            seen.append(message.result);
            return false;
        });
        // The hook leaves the result alone and consumes nothing, so the message that comes back
        // must still hold 0 beside the number and parameters sent.
        const sensor::WindowMessage handled = window->sendMessage(kOtherMessage, 1, 2);
        QCOMPARE(seen, QList<std::int32_t>{0});
        QCOMPARE(handled.result, 0);
        QCOMPARE(handled.number, kOtherMessage);
        QCOMPARE(handled.wParam, 1u);
        QCOMPARE(handled.lParam, 2u);
    }

    void unhookedHookIsNoLongerAsked() {
        auto window = makeWindow();
        int first = 0;
        int second = 0;
        // The comma counts the call and then returns false. Neither hook consumes, so if the first
        // stays at 0 it is because it was removed, not because another hook stopped the message.
        const auto id = window->hookMainWindow([&first](sensor::WindowMessage&) { return ++first, false; });
        window->hookMainWindow([&second](sensor::WindowMessage&) { return ++second, false; });
        window->unhookMainWindow(id);
        window->sendMessage(kOtherMessage, 0, 0);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void exceptionInAHookGoesToTheHandlerAndTheNextMessageIsHandled() {
        auto window = makeWindow();
        int handled = 0;
        window->hookMainWindow([&handled](sensor::WindowMessage& message) -> bool {
            // Counted before the throw, so that a message whose hook fails is counted too:
            // parameters 1 and 2 make two.
            ++handled;
            if (message.wParam == 1) {
                throw std::runtime_error("Lecture impossible");
            }
            return true;
        });
        window->sendMessage(sensor::kHidEventMessage, 1, 0);
        window->sendMessage(sensor::kHidEventMessage, 2, 0);
        QCOMPARE(handled, 2);
        QCOMPARE(exceptions_, std::vector<QString>{QStringLiteral("Lecture impossible")});
    }

    // The first message after a quiet moment is handled at the next turn of the loop; one that
    // comes while the window is gathering is handled at the end of the gathering, not left.
    void quietMessagesAreHandledAtOnceAndNoneIsLeft() {
        auto window = makeWindow();
        std::vector<std::uint32_t> handled;
        window->hookMainWindow([&handled](sensor::WindowMessage& message) {
            handled.push_back(message.lParam);
            return true;
        });
        window->postMessage(sensor::kHidEventMessage, sensor::kDevicePlugged, 1);
        // Delivers posted events without running timers, so the message is seen here only if the
        // window was woken by an event and not by the end of a gathering.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(handled, std::vector<std::uint32_t>{1});

        // Comes right behind the first and may fall within its gathering, so the test runs the
        // loop until it is handled, for up to a second.
        window->postMessage(sensor::kHidEventMessage, sensor::kInputReportReady, 2);
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), std::size_t(2), 1000);

        // Quiet for longer than a gathering: the next message wakes the window at once again.
        QTest::qWait(5 * int(ApplicationWindow::kGatheringInterval.count()));
        window->postMessage(sensor::kHidEventMessage, sensor::kDeviceUnplugged, 3);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(handled, (std::vector<std::uint32_t>{1, 2, 3}));
    }

    // A hook that opens a modal loop, as a message box does, at the first message: the messages
    // queued behind it and those posted meanwhile are handled within that loop, each once, in
    // the order posted.
    void modalLoopInAHookGoesOnHandlingInOrder() {
        auto window = makeWindow();
        std::vector<std::uint32_t> handled;
        int handledInTheLoop = 0;
        QEventLoop* modalLoop = nullptr;
        window->hookMainWindow([&](sensor::WindowMessage& message) {
            handled.push_back(message.lParam);
            // Null while message 0 is being handled, as the loop does not exist yet; from then on
            // it marks the messages handled inside the loop, 1 to 5.
            if (modalLoop != nullptr) {
                ++handledInTheLoop;
                if (handled.size() == 6) {
                    modalLoop->quit();
                }
            }
            if (message.lParam == 0) {
                for (std::uint32_t later = 3; later < 6; ++later) {
                    window->postMessage(sensor::kHidEventMessage, sensor::kInputReportReady, later);
                }
                QEventLoop loop;
                modalLoop = &loop;
                // Ends the loop if the sixth message never comes, so that a failure shows in the
                // counts below and does not hang the test.
                QTimer::singleShot(5000, &loop, &QEventLoop::quit);
                loop.exec();
                // Cleared before loop goes out of scope, so that no later message reaches a dead
                // loop through the pointer.
                modalLoop = nullptr;
            }
            return true;
        });
        // All three are queued before the loop runs: 0 opens the modal loop with 1 and 2 waiting,
        // and 3, 4 and 5 join behind them.
        for (std::uint32_t first = 0; first < 3; ++first) {
            window->postMessage(sensor::kHidEventMessage, sensor::kInputReportReady, first);
        }
        QTRY_COMPARE(handled.size(), std::size_t(6));
        QCOMPARE(handled, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(handledInTheLoop, 5);
    }

    // Messages posted from other threads arrive whole and, per thread, in the order posted.
    void messagesPostedFromOtherThreadsArriveInOrder() {
        auto window = makeWindow();
        constexpr int kThreads = 4;
        constexpr std::uint32_t kPerThread = 5000;
        // One list per thread, picked by wParam. The order between threads is left open, so only
        // the order within each list can be checked.
        std::vector<std::vector<std::uint32_t>> received(kThreads);
        window->hookMainWindow([&received](sensor::WindowMessage& message) {
            received[message.wParam].push_back(message.lParam);
            return true;
        });
        std::vector<std::thread> posters;
        for (std::uint32_t t = 0; t < kThreads; ++t) {
            posters.emplace_back([&window, t] {
                for (std::uint32_t i = 0; i < kPerThread; ++i) {
                    window->postMessage(sensor::kHidEventMessage, t, i);
                }
            });
        }
        // The window's thread handles nothing while it waits here, so all 20000 messages must be
        // taken without postMessage waiting for it; otherwise the joins would never end.
        for (std::thread& poster : posters) {
            poster.join();
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(received.begin(), received.end(),
                                             [](const auto& r) { return r.size() == kPerThread; }),
                                 10000);
        for (const auto& fromOneThread : received) {
            for (std::uint32_t i = 0; i < kPerThread; ++i) {
                QCOMPARE(fromOneThread[i], i);
            }
        }
    }
};

// A core application is enough, as these tests need an event loop and no display. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ApplicationWindowTest)
#include "application_window_test.moc"
