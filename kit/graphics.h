#pragma once
// Inside the kit: the back buffer and the drawing state every draw obeys (clip area, blend mode), shared by
// the picture and text code. Not for the game.
//
// Draws are recorded as they are made and carried out together when the frame is shown (GfxPresent) or its
// pixels are read; a large frame is drawn in row bands on several threads. A frame that repeats the previous
// one exactly, when that one covered the whole screen, already stands in the back buffer and is not drawn
// again, so a still screen costs next to nothing.

#include <pixman.h>

#include <cstdint>
#include <functional>

// Makes a black back buffer and resets the clip area to the whole screen and the blend mode to none.
bool GraphicsStart();
// Releases every picture and the back buffer.
void GraphicsStop();

// Brings the back buffer up to date with every draw recorded so far.
void DrawRecordedFrame();
// Changes whenever the back buffer's pixels may have changed: a drawn frame, or a move without its drawing.
uint64_t BackBufferVersion();

// Moves the back buffer into `pixels` (KitScreenWidth x KitScreenHeight, `pitch` bytes a row, 0x00RRGGBB with
// the top byte not meaningful); null moves it back into the kit's own memory. What is drawn moves along only
// with keepDrawing, which needs the current memory still valid. The new memory must stay valid until the
// next move or GraphicsStop. A window surface used this way spares each present a copy of the whole screen.
void PlaceBackBuffer(uint32_t* pixels, int pitch, bool keepDrawing);
// Where the back buffer's pixels are now, up to date, with the bytes of a row in `pitch`.
const uint32_t* BackBufferPixels(int& pitch);

// Paints `colour` (GfxColor encoding) through an a8 mask whose top-left pixel lands at (x, y), under the clip
// area and the blend mode. Text draws its glyphs with this. The mask must own its pixels (it is referenced
// until the frame is drawn) and must be settled and never changed afterwards.
void PaintThroughMask(pixman_image_t* mask, int x, int y, int colour);
// Lets pixman work out a new image's properties now, so that drawing threads only ever read it.
void SettleImage(pixman_image_t* image);

// Calls work(band, bands) for band 0 .. bands - 1, one band on each of the kit's drawing threads (band 0 on
// this one), and returns when all are done.
void RunOnDrawingThreads(const std::function<void(int band, int bands)>& work);

// How many threads draw a large frame, 1 to 4; the kit starts with one for each core. For tests.
void SetDrawingThreads(int threads);
