#pragma once

#include <chrono>
#include <functional>

// Handles the UI thread's events, as its loop would, until `done` holds; false when it still
// does not after `deadline`.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);
