// The helper program that decodes one TIFF in isolation (IsolatedDecoder.h): started by the program
// with the picture and the answer as descriptors 3 and 4, and its limits as arguments.
#include "framework/platform/IsolatedDecoder.h"

int main(int argc, char** argv) { return platform::IsolatedDecoder::ServeChild(argc, argv); }
