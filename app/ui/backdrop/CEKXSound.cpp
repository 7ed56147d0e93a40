#include "app/ui/backdrop/CEKXSound.h"

#include "framework/shell/CSound.h"

CEKXSound::~CEKXSound()
{
    for (int32_t i = 0; i < sounds.Count(); ++i) delete sounds[i];
}

int32_t CEKXSound::LoadSounds()
{
    for (int32_t n = 0; n < kSoundCount; ++n) {
        CSound* sound = CSound::CreateByID(kFirstSoundId + n, nullptr, nullptr);
        // A list that cannot grow skips this sound; the player is never worth a failure.
        if (sounds.Add(sound) != 0) delete sound;
    }
    return 0;
}

int32_t CEKXSound::OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t)
{
    if (!soundsOn_ || message != kPlaySoundMessage) return 0;
    if (value < 0 || value >= sounds.Count()) return 0;
    if (CSound* sound = sounds[int32_t(value)]) (void)sound->Play(0);
    return 0;
}
