#pragma once
// Inside the platform layer only: starting SDL's video once, and the conversion of SDL events to
// the framework's raw input.
#include <SDL.h>

#include <mutex>
#include <vector>

#include "framework/platform/EventTranslation.h"

namespace platform::sdl {

// Starts SDL's video (once); false when there is no display. Thread: the UI thread.
bool EnsureVideo();
bool VideoRunning();
// The X11 window behind a window of ours (by its SDL id); 0 when there is none or it is no X11 window.
uint64_t X11WindowId(uint32_t windowId);
void StopVideo();
// Held by a thread that wakes SDL's wait (a post from outside the UI thread) and while a window is
// destroyed or the video stops: SDL's wake-up reads the window it is sent to with no lock of its own.
std::mutex& WakeUpLock();
uint32_t Modifiers(uint16_t keymod);
// Appends the raw inputs of one SDL event; a window event becomes messages directly.
void Convert(const SDL_Event& event, std::vector<RawInput>* raw, std::vector<Event>* messages);

} // namespace platform::sdl
