#pragma once

#include <QtGlobal>
#include <string>

// Watches the start of Qt's application object, which opens the display. Where there is none to
// open (no DISPLAY nor WAYLAND_DISPLAY, or one that does not answer), Qt ends the program with
// messages about its platform plugins ("Reinstalling the application may fix this problem") and
// an abort. While the watch runs, one line on standard error says instead what is missing, and
// the program ends with exit status 1. Qt's other messages of that time are held, and passed on
// when the start is over.
class DisplayStartWatch {
public:
    // `program`: the program's name, which begins the line.
    explicit DisplayStartWatch(std::string program);
    DisplayStartWatch(const DisplayStartWatch&) = delete;
    DisplayStartWatch& operator=(const DisplayStartWatch&) = delete;
    // Ends the watch: messages go where they went before, those held first.
    ~DisplayStartWatch() { started(); }

    // The application object exists: the watch ends.
    void started();

private:
    QtMessageHandler previous_ = nullptr;
    bool watching_ = true;
};

// The line said when no display opens, from the environment that names the display.
std::string missingDisplayLine(const std::string& program, const char* display, const char* waylandDisplay,
                               const char* platform);
