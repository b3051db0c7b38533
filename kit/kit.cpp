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
    SDL_Surface* backSurface = nullptr;  // the back buffer's pixels as SDL sees them, for presenting
};

KitState kit;

bool StartPresenting() {
    SDL_Window* sdlWindow = SdlWindowOf(kit.window);
    if (!sdlWindow || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        std::fprintf(stderr, "kit: cannot start: the game window has no video behind it\n");
        return false;
    }
    // A plain window surface: the back buffer is already drawn, so a GPU path would only add a copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(sdlWindow)) {
        std::fprintf(stderr, "kit: cannot start: no window surface (%s)\n", SDL_GetError());
        return false;
    }
    kit.backSurface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(BackBufferPixels()), KitScreenWidth, KitScreenHeight, 32, KitScreenWidth * 4,
        SDL_PIXELFORMAT_RGB888);
    if (!kit.backSurface) {
        std::fprintf(stderr, "kit: cannot start: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetSurfaceBlendMode(kit.backSurface, SDL_BLENDMODE_NONE);
    return true;
}

void StopAll() {
    if (kit.backSurface) SDL_FreeSurface(kit.backSurface);
    kit.backSurface = nullptr;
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
        return -1;
    }
    if (!TextStart() || (kit.window && !StartPresenting())) {
        StopAll();
        return -1;
    }
    SoundStart();
    if (!PadStart()) std::fprintf(stderr, "kit: pad input is not available: %s\n", SDL_GetError());
    kit.started = true;
    return 0;
}

// The window choice ends with the kit: a later KitInit starts headless unless KitUseWindow is called again.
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
    if (!kit.backSurface) return 0;
    SDL_Window* sdlWindow = SdlWindowOf(kit.window);
    SDL_Surface* windowSurface = sdlWindow ? SDL_GetWindowSurface(sdlWindow) : nullptr;
    if (!windowSurface) return -1;
    if (SDL_BlitSurface(kit.backSurface, nullptr, windowSurface, nullptr) != 0) return -1;
    return SDL_UpdateWindowSurface(sdlWindow) == 0 ? 0 : -1;
}
