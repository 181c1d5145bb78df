/*
 * Sends one byte down the benchmark's pipe after the window's first paint is finished, then ends
 * the event loop. The constructor only reads the pipe's number; watch has to follow once the
 * application object exists, since it installs the filter there. The filter queues
 * signalFirstPaint at the first paint event of any widget in the window.
 */
#include "bench/first_paint_signal.h"

#include "bench/child_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <unistd.h>

FirstPaintSignal::FirstPaintSignal() {
    const char* fd = std::getenv(bench::kSignalFdVariable);
    char* end = nullptr;
    const long number = fd != nullptr ? std::strtol(fd, &end, 10) : -1;
    if (fd == nullptr || *end != '\0' || number < 0) {
        std::fprintf(stderr, "this probe is started by fairezr-bench, which gives it %s\n",
                     bench::kSignalFdVariable);
        std::exit(2);
    }
    signalFd_ = static_cast<int>(number);
}

void FirstPaintSignal::watch(const QWidget& window) {
    window_ = &window;
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintSignal::eventFilter(QObject* watched, QEvent* event) {
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
        // Later paint events before the queued call runs must not queue it again, as the pipe is
        // closed after one byte.
        painted_ = true;
        // Queued: runs once the whole paint, this widget's and the others', has been flushed.
        QMetaObject::invokeMethod(this, &FirstPaintSignal::signalFirstPaint, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintSignal::signalFirstPaint() {
    const char painted = 'p';
    ssize_t written = 0;
    do {
        written = write(signalFd_, &painted, 1);
    } while (written < 0 && errno == EINTR);
    if (written != 1) {
        std::perror("writing the first paint signal");
    }
    if (close(signalFd_) != 0) {
        std::perror("closing the first paint signal");
    }
    // Reached even when the write failed, so the probe is not left running.
    QCoreApplication::exit(0);
}
