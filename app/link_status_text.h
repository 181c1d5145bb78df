#pragma once

#include "sensor/device_event_hook.h"

#include <string_view>

// The text beside the square at the bottom left of the window, in UTF-8, for each link status:
// the three the program has always shown, and the two of a sensor that is plugged in but not
// read, which say what the navigator can do about it. Without Qt, for the tests of the layer
// that print what the window would show.
constexpr std::string_view linkStatusText(sensor::LinkStatus status) {
    switch (status) {
    case sensor::LinkStatus::Initial:
        return "Interface USB déconnectée";
    case sensor::LinkStatus::Connected:
        return "Interface USB connectée !";
    case sensor::LinkStatus::Disconnected:
        return "Interface USB déconnectée !";
    case sensor::LinkStatus::NoAccess:
#ifdef __linux__
        // Without the udev rule the sensor's node belongs to root alone.
        return "Interface USB inaccessible : installez la règle udev !";
#else
        return "Interface USB inaccessible : rebranchez-la !";
#endif
    case sensor::LinkStatus::Unreadable:
        return "Interface USB en défaut : rebranchez-la !";
    }
    return {};
}
