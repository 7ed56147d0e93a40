#pragma once
// gCUpdateResumer: draws while something the user must see and answer is up (a prompt with its own
// message loop), also where a suspender (gCUpdateSuspender) holds the root: what was held back is
// shown at once, and the root's suspension comes back as it was when this goes. Without it a prompt
// raised inside a suspended batch is never drawn and the window looks frozen until the prompt's key
// is guessed.
#include <cstdint>

class CBackdrop;

class gCUpdateResumer {
public:
    explicit gCUpdateResumer(CBackdrop* root);
    ~gCUpdateResumer() { Release(); }
    gCUpdateResumer(const gCUpdateResumer&) = delete;
    gCUpdateResumer& operator=(const gCUpdateResumer&) = delete;
    void Release();

    int32_t savedValue = 0;
    CBackdrop* root = nullptr;
};
