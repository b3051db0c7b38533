/*
 * Draws units as field squares, picks their alternating pictures and feeds their basic state into
 * the digest.
 */
#include "units/unit.h"

#include "kit/kit.h"

namespace {

constexpr int UnitPictureFrames = 60;
constexpr double HiddenLeftX = -UnitSize;
constexpr double HiddenRightX = FieldWidth;

}  // namespace

int AlternatingPicture(int frameCount, int picture1, int picture2) {
    return (frameCount / UnitPictureFrames) % 2 == 1 ? picture1 : picture2;
}

void DrawFieldSquare(double x, double y, int side, int picture, int missingColour) {
    if (x <= HiddenLeftX || x > HiddenRightX) return;
    // Truncated before the offset is added, so both fields round alike: x = -0.5 gives 416 here,
    // while truncating the sum would give 415.
    const int sx = TruncToInt(x) + (side == SideRight ? RightFieldOffset : 0);
    if (picture >= 1) {
        GfxDrawImage(sx + LeftFieldScreenX - UnitPictureOffset, TruncToInt(y + FieldScreenY - UnitPictureOffset),
                     picture, 1);
    } else {
        GfxFillBox(sx + LeftFieldScreenX, TruncToInt(y + FieldScreenY), sx + LeftFieldScreenX + UnitSize,
                   TruncToInt(y + FieldScreenY + UnitSize), missingColour, 1);
    }
}

void Unit::Digest(StateDigest& state) const {
    // Reordering these lines changes the digest even for equal state.
    state.Add(hp);
    state.Add(x);
    state.Add(y);
    state.Add(speed);
}
