#include "units/effect.h"

#include "kit/kit.h"

namespace {

constexpr int EffectHp = 2;          // never read
constexpr double EffectSpeed = 4.0;  // never read

constexpr int MissingPictureGrey = 220;

}  // namespace

Effect::Effect(double x, double y, int side, int picture) : side(side), picture1(picture), picture2(picture) {
    hp = EffectHp;
    this->x = x;
    this->y = y;
    speed = EffectSpeed;
}

void Effect::update() { frameCount += 1; }

// Drawn as an enemy is, with a lighter grey where there is no picture.
void Effect::draw() {
    DrawFieldSquare(x, y, side, AlternatingPicture(frameCount, picture1, picture2),
                    GfxColor(MissingPictureGrey, MissingPictureGrey, MissingPictureGrey));
}
