// Entry point of every test program: message boxes go to stderr, never to a window.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::setenv("TINTORA_MESSAGE_BOXES", "stderr", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
