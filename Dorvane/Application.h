#pragma once

namespace Dorvane {

// Runs the application until it quits; returns the process exit code.
int runApplication(int argc, char** argv);

} // namespace Dorvane
