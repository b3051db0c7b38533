#pragma once
// Inside the kit's drawing files only (graphics, picture_handles, draw_recording, frame_drawing, back_buffer,
// drawing_threads): the one state they share while the kit runs, and the calls they make of each other, by the file
// that defines them. Calls go one way: pictures are drawn by recording, recording draws the frame when it grows long,
// a frame is drawn on the drawing threads. The rest of the kit draws through kit/graphics.h.

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kit/band_workers.h"
#include "kit/draw_list.h"
#include "kit/kit.h"

constexpr int OpaqueAlpha = 255;

// A rectangle from (x1, y1) up to but not including (x2, y2); 64 bits, so that adding a size to any int corner
// cannot overflow.
struct PixelBox {
    int64_t x1, y1, x2, y2;
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
    int Width() const { return static_cast<int>(x2 - x1); }
    int Height() const { return static_cast<int>(y2 - y1); }
};

inline PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

constexpr PixelBox ScreenBox{0, 0, KitScreenWidth, KitScreenHeight};

struct PixmanImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageUnref>;

struct GraphicsState {
    // The back buffer (back_buffer.cpp) and the drawing threads' images of it (drawing_threads.cpp).
    std::vector<uint32_t> ownPixels;
    uint32_t* pixels = nullptr;  // where the back buffer lives: ownPixels or a window surface
    int pitch = 0;               // bytes a row
    std::vector<PixmanImage> bandTargets;  // the back buffer, one image for each drawing thread
    uint64_t version = 0;

    // What every draw obeys, and the images draws are made of (draw_recording.cpp).
    PixelBox clip = ScreenBox;
    int blendAlpha = OpaqueAlpha;
    std::map<uint64_t, PixmanImage> solids;  // by premultiplied colour
    PixmanImage scratch;  // a 1 x 1 target for settling images

    // The frame being recorded and the one the back buffer shows (frame_drawing.cpp).
    DrawList pending;  // drawn since the back buffer was last brought up to date
    DrawList shown;    // what the back buffer shows the result of
    bool shownCoversScreen = false;
    bool shownIntact = false;  // the back buffer still holds what `shown` drew

    std::unique_ptr<BandWorkers> helpers;  // drawing_threads.cpp
};

// Made by GraphicsStart, null while the kit is stopped: every drawing call then does nothing or fails.
inline std::unique_ptr<GraphicsState> graphics;

// picture_handles.cpp: releases every picture handle and the decoded pictures kept for later loads.
void ReleasePictures();

// draw_recording.cpp: whether nothing drawn now can show (no kit, a blend alpha of 0 or an empty clip area), and
// recording the source part that lands on `target` (already inside the clip area), the source's (sourceX, sourceY)
// meeting the target's top-left corner, under the blend mode.
bool DrawsAreInvisible();
void RecordComposite(pixman_image_t* source, bool transparent, int64_t sourceX, int64_t sourceY,
                     const PixelBox& target);

// drawing_threads.cpp: helper threads for all but the first band (`threads` clamped to 1 .. 4), and an image of the
// back buffer for each thread; false when pixman has no memory for the images.
bool UseDrawingThreads(int threads);
// Points every drawing thread's image of the back buffer at `pixels`; false when pixman has no memory for them.
bool MakeBandTargets(uint32_t* pixels, int pitch);
// Draws `list` into the back buffer, in bands on the drawing threads when it is worth it.
void DrawBands(const DrawList& list);
