#pragma once
// Inside the kit: how KitInit and KitEnd start and stop each part. Not for the game.

// Sound: opens the audio device if there is one. Never fails the kit: without a device the mixer still runs
// for SndPullSamples and the game is silent.
void SoundStart();
void SoundStop();

// Pad: starts SDL's game controller and joystick support; false only when SDL refuses it.
bool PadStart();
void PadStop();
