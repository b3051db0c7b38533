#pragma once
// Inside the kit: the back buffer and the drawing state every draw obeys (clip area, blend mode), shared by
// the picture and text code. Not for the game.

#include <pixman.h>

#include <cstdint>

// Makes a black back buffer and resets the clip area to the whole screen and the blend mode to none.
bool GraphicsStart();
// Releases every picture and the back buffer.
void GraphicsStop();
bool GraphicsStarted();

// KitScreenWidth x KitScreenHeight pixels, 0x00RRGGBB (the top byte is not meaningful), no row padding.
const uint32_t* BackBufferPixels();

// Paints `colour` (GfxColor encoding) through an a8 mask whose top-left pixel lands at (x, y), under the clip
// area and the blend mode. Text draws its glyphs with this.
void PaintThroughMask(pixman_image_t* mask, int x, int y, int colour);
