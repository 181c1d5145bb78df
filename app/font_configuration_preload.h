#pragma once

#include <thread>

// On Linux Qt draws text through fontconfig, whose set-up (the system's font configuration read
// and its font caches loaded) is about a fifth of the program's time to its first paint. The
// preload does it on a thread of its own while Qt starts and connects to the display, which
// needs no fonts; elsewhere it does nothing.
class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();

    FontConfigurationPreload(const FontConfigurationPreload&) = delete;
    FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

    // Returns once the configuration is loaded. Called before the first text is laid out:
    // Qt, finding none yet, would load a second one meanwhile.
    void wait();

private:
    std::thread loader_;
};
