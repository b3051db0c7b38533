// The drawing state's life: GraphicsStart makes it (a black back buffer in the kit's own memory, a drawing thread
// for each core), GraphicsStop lets it and every picture go.

#include "kit/graphics.h"
#include "kit/graphics_state.h"
#include "os/processors.h"

bool GraphicsStart() {
    graphics = std::make_unique<GraphicsState>();
    graphics->ownPixels.assign(static_cast<size_t>(KitScreenWidth) * KitScreenHeight, 0);
    graphics->pixels = graphics->ownPixels.data();
    graphics->pitch = KitScreenWidth * 4;
    graphics->scratch.reset(pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, nullptr, 0));
    // One thread for each core the game may run on.
    if (!graphics->scratch || !UseDrawingThreads(UsableProcessors())) {
        graphics.reset();
        return false;
    }
    return true;
}

void GraphicsStop() {
    ReleasePictures();
    graphics.reset();
}
