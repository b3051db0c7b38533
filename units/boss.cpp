#include "units/boss.h"

#include <initializer_list>

#include "kit/kit.h"

namespace {

constexpr double BossStartX = (FieldWidth - BossWidth) / 2;
constexpr double BossStartY = -128.0;  // out of sight above it
constexpr double BossSpeed = 4.0;

// The killer whale's pictures sit this much higher on its box.
constexpr int KillerWhaleLift = 8;
// The picture's corner stands this far left of and above the box's.
constexpr int PictureOffset = 16;
// A flashing boss shakes by -ShakeReach..ShakeReach pixels on each axis, new every draw.
constexpr int ShakeReach = 2;

// Pictures cycle every AnimationFrames: the whale shows its three for WhalePictureFrames each, the other
// kinds their second picture, then their first, for PairPictureFrames each.
constexpr int AnimationFrames = 60;
constexpr int WhalePictureFrames = 20;
constexpr int PairPictureFrames = 30;

}  // namespace

int BossMaxHp(int kind) {
    switch (kind) {
        case BossKindQueenFish: return 200;
        case BossKindKillerWhale: return 400;
        case BossKindWhale: return 200;
        default: return 0;
    }
}

Boss::Boss(int kind, int side, const BossPictures& pictures)
    : kind(kind),
      side(side),
      picture1(pictures.picture1),
      hitPicture(pictures.hitPicture),
      picture2(pictures.picture2),
      picture3(pictures.picture3),
      maxHp(BossMaxHp(kind)) {
    hp = maxHp;
    x = BossStartX;
    y = BossStartY;
    speed = BossSpeed;
}

void Boss::update() {
    frameCount += 1;
    if (flashTimer > 0) flashTimer -= 1;
}

void Boss::draw() {
    const int sx = TruncToInt(x) + (side == SideRight ? RightFieldOffset : 0);
    const int sy = TruncToInt(y) - (kind == BossKindKillerWhale ? KillerWhaleLift : 0);
    // Exactly 0, not any invalid handle: a picture that failed to load (-1) is simply not drawn.
    if (picture1 == 0) {
        GfxFillBox(sx + LeftFieldScreenX, sy + FieldScreenY, sx + LeftFieldScreenX + BossWidth,
                   sy + FieldScreenY + BossHeight, GfxColor(0, 255, 255), 1);
        return;
    }
    int picture;
    int dx = 0;
    int dy = 0;
    if (flashTimer > 0) {
        picture = hitPicture;
        dx = RndUpTo(2 * ShakeReach) - ShakeReach;
        dy = RndUpTo(2 * ShakeReach) - ShakeReach;
    } else {
        const int m = frameCount % AnimationFrames;
        if (kind == BossKindWhale) {
            picture = m < WhalePictureFrames ? picture1 : m < 2 * WhalePictureFrames ? picture2 : picture3;
        } else {
            picture = m < PairPictureFrames ? picture2 : picture1;
        }
    }
    GfxDrawImage(sx + LeftFieldScreenX - PictureOffset + dx, sy + FieldScreenY - PictureOffset + dy, picture, 1);
}

void Boss::Digest(StateDigest& state) const {
    Unit::Digest(state);
    for (int value : {flashTimer, this->state, step}) state.Add(value);
}
