#include <SDL.h>

#include <cstdio>

#include "kit/frame_renderer.h"
#include "kit/frame_scaler.h"
#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/subsystems.h"
#include "os/sdl_window.h"

// Showing the back buffer in the game's window. Where SDL offers an accelerated renderer, the GPU scales the
// frame into the window (kit/frame_renderer.h). Elsewhere the window surface shows it: in a window of the
// frame's own size the back buffer lives in the window surface's memory, so presenting is only
// SDL_UpdateWindowSurface; a window scaled to the display, or fullscreen, gets the frame scaled into its surface
// on each present. Either way the frame is as large as fits, centred, with black bars around it.

namespace {

struct PresentState {
    bool started = false;
    WindowHandle window = nullptr;  // null: headless
    void* surfacePixels = nullptr;  // the window surface memory the back buffer lives in; null: the kit's own
    // What the window shows: the surface (or the renderer's output size), the back buffer's version and the
    // window's exposure count at the last present.
    bool presented = false;
    const void* presentedSurface = nullptr;
    int presentedWidth = 0;
    int presentedHeight = 0;
    uint64_t presentedVersion = 0;
    unsigned presentedExposures = 0;
};

PresentState present;

bool IsXrgb(const SDL_Surface* surface) {
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

bool SharesBackBuffer(const SDL_Surface* surface) {
    return surface->w == KitScreenWidth && surface->h == KitScreenHeight && IsXrgb(surface);
}

// SDL frees a window surface's memory when it replaces the surface (after the window changes size or mode)
// or destroys the window, so what was drawn there is not carried over then: the kit draws it again.
void PlaceInSurface(SDL_Surface* surface) {
    const bool keepDrawing = present.surfacePixels == nullptr;
    if (surface && SharesBackBuffer(surface)) {
        PlaceBackBuffer(static_cast<uint32_t*>(surface->pixels), surface->pitch, keepDrawing);
        present.surfacePixels = surface->pixels;
    } else {
        PlaceBackBuffer(nullptr, 0, keepDrawing);
        present.surfacePixels = nullptr;
    }
}

// A surface of another pixel layout (rare on today's desktops) gets SDL's own scaled conversion, unfiltered.
void ConvertInto(SDL_Surface* surface, const uint32_t* pixels, int pitch, bool bars) {
    const FramePlacement at = PlaceFrame(surface->w, surface->h);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), KitScreenWidth,
                                                             KitScreenHeight, 32, pitch, SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    if (bars) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect target{at.x, at.y, at.width, at.height};
    SDL_BlitScaled(source, nullptr, surface, &target);
    SDL_FreeSurface(source);
}

// Copies or scales the back buffer into a surface it does not live in. Bars are painted only into a fresh or
// exposed surface: they never change otherwise.
void ShowInSurface(SDL_Surface* surface, bool bars) {
    int pitch = 0;
    const uint32_t* pixels = BackBufferPixels(pitch);
    if (!pixels || SDL_LockSurface(surface) != 0) return;
    if (IsXrgb(surface)) {
        ScaleFrame(pixels, pitch, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch,
                   bars);
        SDL_UnlockSurface(surface);
    } else {
        SDL_UnlockSurface(surface);
        ConvertInto(surface, pixels, pitch, bars);
    }
}

}  // namespace

bool PresentStart(WindowHandle window) {
    present = PresentState{};
    present.window = window;
    if (window) {
        SDL_Window* sdlWindow = SdlWindowOf(window);
        if (!sdlWindow || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            std::fprintf(stderr, "kit: cannot start: the game window has no video behind it\n");
            return false;
        }
        const auto useRenderer = [](bool started) {
            if (started) {
                PlaceBackBuffer(nullptr, 0, true);
                present.started = true;
            }
            return started;
        };
        if (useRenderer(FrameRendererStart(sdlWindow, false))) return true;
        // A plain window surface: the back buffer is drawn in memory already, so SDL's texture behind the
        // surface would only add a copy. A window without a surface of its own (Wayland's) takes the renderer
        // whatever rasterizer it has.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
        if (!surface && useRenderer(FrameRendererStart(sdlWindow, true))) return true;
        if (!surface) {
            std::fprintf(stderr, "kit: cannot start: no window surface (%s)\n", SDL_GetError());
            return false;
        }
        PlaceInSurface(surface);
    }
    present.started = true;
    return true;
}

void PresentStop() {
    FrameRendererStop();
    present = PresentState{};
}

namespace {

// Through the renderer: the texture is sent the frame only when it changed, and a still frame is not shown again
// unless the window was exposed or changed size.
int PresentThroughRenderer() {
    DrawRecordedFrame();
    int width = 0;
    int height = 0;
    FrameRendererOutputSize(width, height);
    const uint64_t version = BackBufferVersion();
    const unsigned exposures = WindowExposures(present.window);
    const bool sameWindow = width == present.presentedWidth && height == present.presentedHeight &&
                            exposures == present.presentedExposures;
    const bool changed = !present.presented || version != present.presentedVersion;
    if (!changed && sameWindow) return 0;
    int pitch = 0;
    const uint32_t* pixels = BackBufferPixels(pitch);
    if (FrameRendererShow(pixels, pitch, changed) != 0) return -1;
    present.presented = true;
    present.presentedVersion = version;
    present.presentedExposures = exposures;
    present.presentedWidth = width;
    present.presentedHeight = height;
    return 0;
}

}  // namespace

int GfxPresent() {
    if (!present.started) return -1;
    if (!present.window) {
        DrawRecordedFrame();
        return 0;
    }
    if (FrameRendererActive()) return PresentThroughRenderer();
    SDL_Window* sdlWindow = SdlWindowOf(present.window);
    if (sdlWindow && present.surfacePixels) {
        // A window that changed size (to fullscreen and back) gets a new surface on the next
        // SDL_GetWindowSurface, which frees the old one. Until then the old memory is still there, so the
        // frame it holds moves out with its drawing: a still screen (a paused game) stays whole.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow, &width, &height);
        if (width != KitScreenWidth || height != KitScreenHeight) {
            PlaceBackBuffer(nullptr, 0, true);
            present.surfacePixels = nullptr;
        }
    }
    SDL_Surface* surface = sdlWindow ? SDL_GetWindowSurface(sdlWindow) : nullptr;
    if (!surface || surface->pixels != present.surfacePixels) PlaceInSurface(surface);
    // Drawn only now, into the memory that is shown: getting the surface may have replaced the last one.
    DrawRecordedFrame();
    if (!surface) return -1;
    // A still screen is not sent to the desktop again: the window already shows it, unless it was exposed or
    // its surface replaced.
    const uint64_t version = BackBufferVersion();
    const unsigned exposures = WindowExposures(present.window);
    const bool freshSurface = surface->pixels != present.presentedSurface || exposures != present.presentedExposures;
    if (present.presented && !freshSurface && version == present.presentedVersion) return 0;
    const bool whole = !present.presented || freshSurface;
    if (!present.surfacePixels) ShowInSurface(surface, whole);
    // The bars never change once painted: only the picture's rectangle goes to the desktop again.
    const FramePlacement at = PlaceFrame(surface->w, surface->h);
    const SDL_Rect picture{at.x, at.y, at.width, at.height};
    const bool sent = whole || at.width == 0 ? SDL_UpdateWindowSurface(sdlWindow) == 0
                                             : SDL_UpdateWindowSurfaceRects(sdlWindow, &picture, 1) == 0;
    if (!sent) return -1;
    present.presented = true;
    present.presentedSurface = surface->pixels;
    present.presentedVersion = version;
    present.presentedExposures = exposures;
    return 0;
}

bool ReadShownFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!present.started || !present.presented) return false;
    if (FrameRendererActive()) {
        FrameRendererOutputSize(width, height);
        pixels.assign(static_cast<size_t>(width) * height, 0);
        return width > 0 && FrameRendererReadShown(pixels.data(), width, height);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(present.window));
    if (!surface || !IsXrgb(surface)) return false;
    width = surface->w;
    height = surface->h;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFF;
    }
    return true;
}
