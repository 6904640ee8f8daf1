#pragma once

#include <thread>

namespace FontConfiguration {

// Reads the system's font configuration and font cache (fontconfig's start: several milliseconds
// of parsing) on a thread of its own, so that the first text the app lays out finds them loaded
// instead of reading them then. Start it before the application object; the thread is joined when
// the returned handle goes.
std::jthread loadInBackground();

} // namespace FontConfiguration
