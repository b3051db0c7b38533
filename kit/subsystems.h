#pragma once
// Inside the kit: how KitInit and KitEnd start and stop each part. Not for the game.

#include "os/window.h"

// Presenting: into `window`, or nowhere when it is null (headless). false when the window has no video or no
// surface behind it (it says why on stderr).
bool PresentStart(WindowHandle window);
void PresentStop();

// Sound: opens the audio device if there is one. Never fails the kit: without a device the mixer still runs
// for SndPullSamples and the game is silent.
void SoundStart();
void SoundStop();

// Pad: starts SDL's game controller and joystick support; false only when SDL refuses it.
bool PadStart();
void PadStop();
