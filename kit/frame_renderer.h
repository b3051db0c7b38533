#pragma once
// Inside the kit: the frame shown through SDL's accelerated renderer. The back buffer goes to a streaming texture
// of the frame's own size, and the GPU scales it into the window: whole scales unfiltered, so each pixel stays a
// sharp block, and fractional ones with linear filtering, as the window surface's path (frame_scaler.h) does on
// the CPU. Not for the game.

#include <cstdint>

struct SDL_Window;

// SDL's accelerated renderer for the window, when it offers one; false (and nothing kept) when it offers none or
// SDL_RENDER_DRIVER names SDL's software renderer, where the window surface's path is the one to take. An OpenGL
// renderer on a software rasterizer (Mesa's llvmpipe) is taken only when SDL_RENDER_DRIVER names it or
// `softwareRasterizerToo` (a window without a surface of its own, as on Wayland, has no other way to be shown).
bool FrameRendererStart(SDL_Window* window, bool softwareRasterizerToo);
void FrameRendererStop();
bool FrameRendererActive();

// The renderer's output size in pixels; 0 x 0 when it has none.
void FrameRendererOutputSize(int& width, int& height);

// Shows the frame (KitScreenWidth x KitScreenHeight, `pitch` bytes a row, 0x00RRGGBB) fitted into the window with
// black bars; `changed` sends its pixels to the texture, otherwise the texture's are shown again. -1 when SDL
// fails.
int FrameRendererShow(const uint32_t* pixels, int pitch, bool changed);

// What the last FrameRendererShow put in the window, drawn again and read back: outputWidth x outputHeight pixels
// of 0x00RRGGBB, a row after another. For tests; false when SDL cannot read it.
bool FrameRendererReadShown(uint32_t* into, int outputWidth, int outputHeight);
