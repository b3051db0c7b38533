// Carrying out a recorded frame: its draws go into the back buffer together, unless the frame repeats exactly the
// one the back buffer already shows and that one covered the whole screen. Then drawing it again would change no
// pixel, so a still screen costs next to nothing.

#include "kit/graphics.h"
#include "kit/graphics_state.h"

void DrawRecordedFrame() {
    if (!graphics || graphics->pending.Empty()) return;
    graphics->pending.DropHidden();
    if (graphics->shownIntact && graphics->shownCoversScreen && graphics->pending.SameAs(graphics->shown)) {
        graphics->pending.Clear();
        return;
    }
    DrawBands(graphics->pending);
    ++graphics->version;
    graphics->shown.Swap(graphics->pending);
    graphics->pending.Clear();
    graphics->shownCoversScreen = graphics->shown.CoversScreen(KitScreenWidth, KitScreenHeight);
    graphics->shownIntact = true;
}

// The frame recorded so far is drawn on the threads it was recorded for.
void SetDrawingThreads(int threads) {
    if (!graphics) return;
    DrawRecordedFrame();
    UseDrawingThreads(threads);
}

int GfxDropFrame() {
    if (!graphics) return -1;
    graphics->pending.Clear();
    return 0;
}
