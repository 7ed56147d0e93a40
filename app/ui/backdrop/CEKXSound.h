#pragma once
// CEKXSound: plays the short sounds of the user interface. A pane or prompt sends 0xff000021 with the
// sound's number to the backdrop, which hands it here; sound n is the "audi" resource 90000 + n of the
// application's resource file. The player is embedded in the backdrop, whose switch silences it.
#include <cstdint>

#include "framework/core/gCArray.h"
#include "framework/core/gCCmdTarget.h"

class CSound;

class CEKXSound : public gCCmdTarget {
public:
    static constexpr uint32_t kPlaySoundMessage = 0xff000021u;
    static constexpr int32_t kFirstSoundId = 90000;
    static constexpr int32_t kSoundCount = 5;

    // soundsOn is the backdrop's "interface sounds on" member; it is read at every request, so it must
    // outlive the player.
    explicit CEKXSound(const int32_t& soundsOn) : soundsOn_(soundsOn) {}
    ~CEKXSound() override;
    CEKXSound(const CEKXSound&) = delete;
    CEKXSound& operator=(const CEKXSound&) = delete;

    // Loads sounds 0 to 4 once; a sound that does not load leaves a null entry. Always 0.
    [[nodiscard]] int32_t LoadSounds();
    // Plays the sound numbered by value for 0xff000021 unless sounds are off; 0 for every message.
    [[nodiscard]] int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override;

    // Entry n is sound n, null when it did not load (owned).
    gCArray<CSound*> sounds;

private:
    const int32_t& soundsOn_;
};
