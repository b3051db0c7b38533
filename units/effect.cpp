#include "units/effect.h"

#include "kit/kit.h"

namespace {

constexpr int EffectHp = 2;          // never read
constexpr double EffectSpeed = 4.0;  // never read

constexpr int PictureFrames = 60;
constexpr int PictureOffset = 9;
constexpr double HiddenLeftX = -32.0;
constexpr double HiddenRightX = 384.0;

}  // namespace

Effect::Effect(double x, double y, int side, int picture) : side(side), picture1(picture), picture2(picture) {
    hp = EffectHp;
    this->x = x;
    this->y = y;
    speed = EffectSpeed;
}

void Effect::update() { frameCount += 1; }

// The enemy's drawing rule with the effect's own fields, and a lighter grey when there is no picture.
void Effect::draw() {
    const int sx = TruncToInt(x) + (side == SideRight ? RightFieldOffset : 0);
    const int picture = (frameCount / PictureFrames) % 2 == 1 ? picture1 : picture2;
    if (x <= HiddenLeftX || x > HiddenRightX) return;
    if (picture >= 1) {
        GfxDrawImage(sx + LeftFieldScreenX - PictureOffset, TruncToInt(y + FieldScreenY - PictureOffset), picture, 1);
    } else {
        GfxFillBox(sx + LeftFieldScreenX, TruncToInt(y + FieldScreenY), sx + LeftFieldScreenX + UnitSize,
                   TruncToInt(y + FieldScreenY + UnitSize), GfxColor(220, 220, 220), 1);
    }
}
