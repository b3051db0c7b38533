#include <SDL.h>
#include <malloc.h>

#include <cstdio>

#include "kit/graphics.h"
#include "kit/kit.h"
#include "kit/subsystems.h"
#include "kit/text.h"

namespace {

constexpr int KitOwnMappingBytes = 128 * 1024;
constexpr int KitAllocatorArenas = 2;

struct KitState {
    bool started = false;
    WindowHandle window = nullptr;  // null: headless
};

KitState kit;

void StopAll() {
    PresentStop();
    TextStop(kit.window == nullptr);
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
    // Pictures and sound buffers are large and come and go with the scenes. Each gets a mapping of its own that
    // goes back to the system when freed; left to itself the allocator soon serves them from its heap, which
    // keeps the peak of every switch resident for good.
    mallopt(M_MMAP_THRESHOLD, KitOwnMappingBytes);
    // The kit's threads (drawing bands, music decoder, preloaders) would each get an allocator arena that keeps
    // what it once held; two arenas serve them all and keep about a megabyte less resident.
    mallopt(M_ARENA_MAX, KitAllocatorArenas);
    if (!GraphicsStart()) {
        std::fprintf(stderr, "kit: cannot start: no memory for the back buffer\n");
        kit = KitState{};
        return -1;
    }
    if (!TextStart() || !PresentStart(kit.window)) {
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
