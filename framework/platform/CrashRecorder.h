#pragma once
// What happens when the program crashes. A signal handler may run no application code (nothing that
// allocates, locks or touches the program's data), so it only records which signal came, writes a
// fixed line to stderr and lets the default action end the process.
#include <cstdint>

namespace platform {

// Installs the handler for the fatal signals (segmentation fault, bus error, illegal instruction,
// arithmetic fault, abort). Safe to call more than once.
void InstallCrashRecorder();
// The signal recorded by the handler, 0 when none (read by tests after a handler ran).
int32_t RecordedCrashSignal();
// Runs the handler's recording step as a signal would (tests), without ending the process.
void RecordCrashForTest(int32_t signalNumber);

} // namespace platform
