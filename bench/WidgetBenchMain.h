#pragma once
// For the benchmarks that draw widgets.

#include <functional>

// Runs `teardown` after the runs, while the application still exists: widgets a benchmark keeps
// for all its runs must go before it does.
void beforeTheApplicationEnds(std::function<void()> teardown);
