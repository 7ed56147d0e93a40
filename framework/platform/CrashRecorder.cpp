/*
 * Installs handlers for five fatal signals that store the signal number and write a line to
 * stderr, then re-raise it. RecordedCrashSignal reads the stored number, which stays 0 until a
 * signal arrives; RecordCrashForTest records a number without any signal.
 */
#include "framework/platform/CrashRecorder.h"

#include <csignal>
#include <initializer_list>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

volatile sig_atomic_t gCrashSignal = 0;

void Record(int sig)
{
    gCrashSignal = sig;
    static const char kLine[] = "Tintora stopped after a fatal error.\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
}

void Handler(int sig)
{
    Record(sig);
    // SA_RESETHAND put the default action back: raising again ends the process as the signal would.
    (void)raise(sig);
}

} // namespace

void InstallCrashRecorder()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER keeps the signal unblocked inside Handler, so its raise is delivered at once
    // under the default action that SA_RESETHAND restored.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) (void)sigaction(sig, &action, nullptr);
}

int32_t RecordedCrashSignal() { return gCrashSignal; }

void RecordCrashForTest(int32_t signalNumber) { Record(signalNumber); }

} // namespace platform
