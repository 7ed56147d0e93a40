#include "app/document/CEKXMAPIManager.h"

CEKXMAPIManager::~CEKXMAPIManager() = default;
int32_t CEKXMAPIManager::Initialise() { return 0; }
int32_t CEKXMAPIManager::SendPainting(const gCString& paintingName, CImage* picture)
{
    (void)paintingName;
    (void)picture;
    return 0;
}
