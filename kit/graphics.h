#pragma once
// Inside the kit: the back buffer and the drawing state every draw obeys (clip area, blend mode), shared by
// the picture and text code. Not for the game.

#include <pixman.h>

#include <cstdint>

// Makes a black back buffer and resets the clip area to the whole screen and the blend mode to none.
bool GraphicsStart();
// Releases every picture and the back buffer.
void GraphicsStop();

// Moves the back buffer into `pixels` (KitScreenWidth x KitScreenHeight, `pitch` bytes a row, 0x00RRGGBB with
// the top byte not meaningful); null moves it back into the kit's own memory. What is drawn moves along only
// with keepDrawing, which needs the current memory still valid. The new memory must stay valid until the
// next move or GraphicsStop. A window surface used this way spares each present a copy of the whole screen.
void PlaceBackBuffer(uint32_t* pixels, int pitch, bool keepDrawing);
// Where the back buffer's pixels are now, with the bytes of a row in `pitch`.
const uint32_t* BackBufferPixels(int& pitch);

// Paints `colour` (GfxColor encoding) through an a8 mask whose top-left pixel lands at (x, y), under the clip
// area and the blend mode. Text draws its glyphs with this.
void PaintThroughMask(pixman_image_t* mask, int x, int y, int colour);
