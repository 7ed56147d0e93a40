// The program's entry point. The application object is made here, first, rather than by a static
// initialiser: the order of static initialisation across files is not defined.
#include "app/startup/CEKXApp.h"
#include "framework/shell/gShellMain.h"

int main(int argc, char** argv)
{
    CEKXApp app;
    return gShellMain(argc, argv);
}
