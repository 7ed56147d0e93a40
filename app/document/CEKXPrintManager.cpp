#include "app/document/CEKXPrintManager.h"

int32_t CEKXPrintManager::Initialise() { return 0; }
int32_t CEKXPrintManager::Print(const gCString& documentName, CImage* image, int32_t showDialog)
{
    (void)documentName;
    (void)image;
    (void)showDialog;
    return 0;
}
