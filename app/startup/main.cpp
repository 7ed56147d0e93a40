// The program's entry point. The application shell arrives in later steps; for now the program
// reports its name and version and exits.
#include <cstdio>

#include "framework/core/gCString.h"

int main(int argc, char** argv)
{
    gCString product(u"Tintora 2");
    std::printf("%s version %s\n", product.ToUtf8().c_str(), TINTORA_VERSION);
    return 0;
}
