/*
 * Tells the benchmark when the probe's window begins its first paint, then ends the event loop
 * once that paint is done. The constructor takes the pipe's number from the environment and
 * installs the filter on the application, so it sees the events of every widget.
 */
#include "bench/first_paint_exit.h"

#include "bench/first_damage_watch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <unistd.h>

FirstPaintExit::FirstPaintExit(const QWidget& window) : window_(window) {
    const char* fd = std::getenv(bench::kPaintBeganFdVariable);
    char* end = nullptr;
    const long number = fd != nullptr ? std::strtol(fd, &end, 10) : -1;
    // The whole value must be a number: for "7x", strtol stops at the x and the probe refuses to
    // run.
    if (fd == nullptr || *end != '\0' || number < 0) {
        std::fprintf(stderr, "this probe is started by fairezr-bench, which gives it %s\n",
                     bench::kPaintBeganFdVariable);
        std::exit(2);
    }
    paintBeganFd_ = static_cast<int>(number);
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &window_) {
        // Set first, so that the pipe is written to and closed only once. A filter runs before the
        // widget gets its event, so the byte leaves before anything is drawn.
        painted_ = true;
        const char began = 'p';
        ssize_t written = 0;
        do {
            written = write(paintBeganFd_, &began, 1);
        } while (written < 0 && errno == EINTR);
        if (written != 1 || close(paintBeganFd_) != 0) {
            std::perror("telling the benchmark that the first paint begins");
        }
        // Queued: runs once the whole paint, this widget's and the others', has been flushed.
        QMetaObject::invokeMethod(
            this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
