// The threads a frame is drawn on: the calling thread and up to three helpers, each drawing a band of rows of
// about the same work into its own image of the back buffer. Small frames stay on the calling thread.

#include "kit/graphics.h"
#include "kit/graphics_state.h"

namespace {

// A frame with less work than this (in pixels) is drawn on one thread: handing bands over would cost more.
constexpr int64_t ParallelWork = 200000;
// More threads than this gain little on a 1000 x 800 screen, as memory becomes the limit.
constexpr int MaxDrawingThreads = 4;

int DrawingThreads() { return graphics->helpers ? graphics->helpers->Helpers() + 1 : 1; }

}  // namespace

bool UseDrawingThreads(int threads) {
    threads = std::clamp(threads, 1, MaxDrawingThreads);
    graphics->helpers.reset();
    if (threads > 1) graphics->helpers = std::make_unique<BandWorkers>(threads - 1);
    return MakeBandTargets(graphics->pixels, graphics->pitch);
}

// Every drawing thread writes through its own image of the back buffer.
bool MakeBandTargets(uint32_t* pixels, int pitch) {
    std::vector<PixmanImage> targets;
    const int threads = DrawingThreads();
    for (int band = 0; band < threads; ++band) {
        targets.emplace_back(
            pixman_image_create_bits(PIXMAN_x8r8g8b8, KitScreenWidth, KitScreenHeight, pixels, pitch));
        if (!targets.back()) return false;
    }
    graphics->bandTargets = std::move(targets);
    graphics->pixels = pixels;
    graphics->pitch = pitch;
    return true;
}

void DrawBands(const DrawList& list) {
    const int threads = DrawingThreads();
    if (threads == 1 || list.Work() < ParallelWork) {
        list.Draw(graphics->bandTargets[0].get(), 0, KitScreenHeight);
        return;
    }
    const std::vector<int> rows = list.BalancedBands(threads, KitScreenHeight);
    graphics->helpers->Run(threads, [&](int band) {
        list.Draw(graphics->bandTargets[static_cast<size_t>(band)].get(), rows[static_cast<size_t>(band)],
                  rows[static_cast<size_t>(band) + 1]);
    });
}

void RunOnDrawingThreads(const std::function<void(int, int)>& work) {
    const int threads = graphics ? DrawingThreads() : 1;
    if (threads == 1) {
        work(0, 1);
        return;
    }
    graphics->helpers->Run(threads, [&](int band) { work(band, threads); });
}
