#pragma once
// Inside the kit: how KitInit and KitEnd start and stop each part. Not for the game.

#include <cstdint>
#include <vector>

#include "os/window.h"

// Presenting: into `window`, or nowhere when it is null (headless). false when the window has no video or no
// surface behind it (it says why on stderr).
bool PresentStart(WindowHandle window);
void PresentStop();
// What the window shows since the last present, read back: width x height pixels of 0x00RRGGBB, a row after
// another. For tests that compare the ways of presenting; false headless or when SDL cannot read it.
bool ReadShownFrame(std::vector<uint32_t>& pixels, int& width, int& height);

// Sound: opens the audio device if there is one. Never fails the kit: without a device the mixer still runs
// for SndPullSamples and the game is silent.
void SoundStart();
void SoundStop();

// Pad: starts SDL's game controller and joystick support; false only when SDL refuses it.
bool PadStart();
void PadStop();
