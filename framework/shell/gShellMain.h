#pragma once
// The program's start once the application object exists: installs the crash recorder, quotes the
// command line and runs the application. Returns the exit code (-1 without an application object).
int gShellMain(int argc, char** argv);
