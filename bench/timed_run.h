#pragma once

#include <functional>

// How long `work` took on the steady clock, in milliseconds.
double timed(const std::function<void()>& work);

// Lets the windows lay out and repaint what changed, handling the UI thread's events for 5 ms,
// so that no timed run pays for the one before.
void settle();
