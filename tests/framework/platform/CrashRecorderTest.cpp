// The crash handler only records: it runs no application code and lets the signal end the process.
#include <gtest/gtest.h>

#include <csignal>

#include "framework/platform/CrashRecorder.h"

TEST(CrashRecorder, RecordsTheSignal)
{
    platform::RecordCrashForTest(SIGSEGV);
    EXPECT_EQ(platform::RecordedCrashSignal(), SIGSEGV);
}

TEST(CrashRecorderDeathTest, FatalSignalStillEndsTheProcess)
{
    EXPECT_DEATH(
        {
            platform::InstallCrashRecorder();
            std::raise(SIGFPE);
        },
        "stopped after a fatal error");
}
