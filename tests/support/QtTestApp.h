#pragma once

#include "TestApp.h"

// A QGuiApplication for the test program: timers, queued calls and fonts need it.
inline const bool qtTestApp = TestApp::require(false);
