#include <SDL.h>

#include <cstdio>

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/subsystems.h"
#include "kit/text.h"
#include "os/sdl_window.h"

namespace {

struct KitState {
    bool started = false;
    WindowHandle window = nullptr;  // null: headless
    void* surfacePixels = nullptr;  // the window surface memory the back buffer lives in; null: the kit's own
    // What the window shows: the back buffer's version and the window's exposure count at the last present.
    bool presented = false;
    uint64_t presentedVersion = 0;
    unsigned presentedExposures = 0;
};

KitState kit;

// The back buffer lives in the window surface itself when the surface has its layout, so presenting is only
// SDL_UpdateWindowSurface. Any other surface gets the back buffer converted into it on each present.
bool SharesBackBuffer(const SDL_Surface* surface) {
    return surface->w == KitScreenWidth && surface->h == KitScreenHeight &&
           (surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// SDL frees a window surface's memory when it replaces the surface (after some window events) or destroys the
// window, so what was drawn there is not carried over then: the next frame is drawn whole anyway.
void PlaceInSurface(SDL_Surface* surface) {
    const bool keepDrawing = kit.surfacePixels == nullptr;
    if (surface && SharesBackBuffer(surface)) {
        PlaceBackBuffer(static_cast<uint32_t*>(surface->pixels), surface->pitch, keepDrawing);
        kit.surfacePixels = surface->pixels;
    } else {
        PlaceBackBuffer(nullptr, 0, keepDrawing);
        kit.surfacePixels = nullptr;
    }
}

bool StartPresenting() {
    SDL_Window* sdlWindow = SdlWindowOf(kit.window);
    if (!sdlWindow || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        std::fprintf(stderr, "kit: cannot start: the game window has no video behind it\n");
        return false;
    }
    // A plain window surface: the back buffer is drawn in memory already, so a GPU path would only add a copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (!surface) {
        std::fprintf(stderr, "kit: cannot start: no window surface (%s)\n", SDL_GetError());
        return false;
    }
    PlaceInSurface(surface);
    return true;
}

void CopyBackBufferInto(SDL_Surface* surface) {
    int pitch = 0;
    const uint32_t* pixels = BackBufferPixels(pitch);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), KitScreenWidth,
                                                             KitScreenHeight, 32, pitch, SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, surface, nullptr);
    SDL_FreeSurface(source);
}

void StopAll() {
    TextStop();
    GraphicsStop();
}

}  // namespace

int KitUseWindow(WindowHandle window) {
    if (kit.started || !window) return -1;
    kit.window = window;
    return 0;
}

int KitWindowed(int /*windowed*/) { return 0; }

// A second KitInit while the kit runs changes nothing. A pad subsystem that SDL refuses does not stop the
// kit: the game is still played from the keyboard, and PadState reports no pad.
int KitInit() {
    if (kit.started) return 0;
    if (!GraphicsStart()) {
        std::fprintf(stderr, "kit: cannot start: no memory for the back buffer\n");
        kit = KitState{};
        return -1;
    }
    if (!TextStart() || (kit.window && !StartPresenting())) {
        StopAll();
        kit = KitState{};
        return -1;
    }
    SoundStart();
    if (!PadStart()) std::fprintf(stderr, "kit: pad input is not available: %s\n", SDL_GetError());
    kit.started = true;
    return 0;
}

// The window choice ends with the kit (or a failed start): a later KitInit starts headless unless KitUseWindow
// is called again.
int KitEnd() {
    if (!kit.started) return -1;
    PadStop();
    SoundStop();
    StopAll();
    kit = KitState{};
    return 0;
}

int GfxDrawToBackBuffer(int screen) { return kit.started && screen == GfxBackBuffer ? 0 : -1; }

int GfxPresent() {
    if (!kit.started) return -1;
    if (!kit.window) {
        DrawRecordedFrame();
        return 0;
    }
    SDL_Window* sdlWindow = SdlWindowOf(kit.window);
    SDL_Surface* surface = sdlWindow ? SDL_GetWindowSurface(sdlWindow) : nullptr;
    if (!surface || surface->pixels != kit.surfacePixels) PlaceInSurface(surface);
    // Drawn only now, into the memory that is shown: getting the surface may have replaced the last one.
    DrawRecordedFrame();
    if (!surface) return -1;
    // A still screen is not sent to the desktop again: the window already shows it, unless it was exposed.
    const uint64_t version = BackBufferVersion();
    const unsigned exposures = WindowExposures(kit.window);
    if (kit.presented && version == kit.presentedVersion && exposures == kit.presentedExposures) return 0;
    if (!kit.surfacePixels) CopyBackBufferInto(surface);
    if (SDL_UpdateWindowSurface(sdlWindow) != 0) return -1;
    kit.presented = true;
    kit.presentedVersion = version;
    kit.presentedExposures = exposures;
    return 0;
}
