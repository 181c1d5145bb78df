/*
 * Takes over Qt's message handler while the application object is created, queuing ordinary
 * messages and turning a fatal one into a single line and an exit. The constructor installs the
 * handler; started(), called directly or by the destructor, restores the previous one and replays
 * the queue through it. The handler is a plain function, so its state sits in one file-wide
 * object, which serves one watch at a time.
 */
#include "app/display_start_watch.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <QString>
#include <utility>
#include <vector>

namespace {

// The watch in force, with what it holds. Qt's start runs on one thread, but a message may come
// from another (the font configuration's loading), hence the lock.
struct Watched {
    std::mutex lock;
    std::string program;
    struct Held {
        QtMsgType type;
        QString text;
    };
    std::vector<Held> held;
};
Watched watched;

// An empty variable counts as unset, just as a null one does.
bool set(const char* variable) {
    return variable && *variable;
}

void onMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard hold(watched.lock);
        watched.held.push_back({type, text});
        return;
    }
    const std::string line =
        missingDisplayLine(watched.program, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                           std::getenv("QT_QPA_PLATFORM"));
    std::fputs((line + '\n').c_str(), stderr);
    // _Exit need not flush stdio buffers and runs no destructors, so the messages held so far are
    // dropped.
    std::fflush(stderr);
    // Qt aborts once this returns; the program has not started, so it has nothing to end.
    std::_Exit(1);
}

} // namespace

std::string missingDisplayLine(const std::string& program, const char* display, const char* waylandDisplay,
                               const char* platform) {
    std::string line = program + " : ";
    if (!set(display) && !set(waylandDisplay)) {
        line +=
            "aucun affichage : ni DISPLAY ni WAYLAND_DISPLAY n'est défini ; lancez le programme depuis une "
            "session graphique";
    } else {
        // With only DISPLAY=:0 set, the line ends "l'affichage ne répond pas : DISPLAY=:0".
        line += "l'affichage ne répond pas :";
        if (set(display)) {
            line += std::string(" DISPLAY=") + display;
        }
        if (set(waylandDisplay)) {
            line += std::string(" WAYLAND_DISPLAY=") + waylandDisplay;
        }
    }
    if (set(platform)) {
        line += std::string(" (QT_QPA_PLATFORM=") + platform + ")";
    }
    return line;
}

DisplayStartWatch::DisplayStartWatch(std::string program) {
    {
        const std::lock_guard hold(watched.lock);
        watched.program = std::move(program);
        watched.held.clear();
    }
    previous_ = qInstallMessageHandler(onMessage);
}

void DisplayStartWatch::started() {
    // After an explicit call the destructor comes here again and must not reinstall the handler.
    if (!watching_) {
        return;
    }
    watching_ = false;
    qInstallMessageHandler(previous_);
    std::vector<Watched::Held> held;
    {
        const std::lock_guard hold(watched.lock);
        held.swap(watched.held);
    }
    for (const Watched::Held& message : held) {
        // Held messages keep only type and text, so they are replayed with an empty context.
        previous_(message.type, QMessageLogContext(), message.text);
    }
}
