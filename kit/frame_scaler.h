#pragma once
// Inside the kit: the game's frame (KitScreenWidth x KitScreenHeight) fitted into a window surface of another
// size, for windows scaled to the display and for fullscreen. Not for the game.

#include <cstdint>

// Where the frame lands in a surface.
struct FramePlacement {
    int x = 0, y = 0, width = 0, height = 0;
    int wholeScale = 0;  // k when the frame is shown exactly k times its size; 0 for a fractional scale
};

// As large as fits in surfaceWidth x surfaceHeight with the frame's aspect kept, centred; an empty placement
// for a surface with no room.
FramePlacement PlaceFrame(int surfaceWidth, int surfaceHeight);

// A frame's pixels somewhere in memory.
struct ScaleSource {
    const uint32_t* bits;
    int width, height, pitch;
};

// What a filtered placement below half the frame's size samples from: the frame averaged down by halves (at
// most twice) until the placement is over half of it, since bilinear sampling takes every source pixel into
// account only down to half the size. The frame itself for larger and whole placements. The halved pixels
// stay valid until the next call.
ScaleSource ReduceFrame(const ScaleSource& frame, const FramePlacement& at);

// Draws `frame` (0x00RRGGBB, framePitch bytes a row) into `target` (targetWidth x targetHeight, the same pixel
// layout, targetPitch bytes a row) at PlaceFrame's placement. Whole scales copy each pixel into a k x k block,
// so the picture stays sharp; fractional scales are filtered, so that text and outlines stay readable when the
// frame is made smaller. With bars the rest of the target is painted black; without, it is left as it is.
// The work is shared among the kit's drawing threads.
void ScaleFrame(const uint32_t* frame, int framePitch, uint32_t* target, int targetWidth, int targetHeight,
                int targetPitch, bool bars);
