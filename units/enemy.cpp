#include "units/enemy.h"

#include <cmath>

#include "kit/kit.h"
#include "kit/play_math.h"
#include "units/player.h"

namespace {

// Pattern 2 turns sideways once its y comes this close to its penguin's.
constexpr double TurnDistance = 4.0;
// Pattern 3 hooks once it begins a frame this low; turning speed / HookRadius radians a frame traces a
// circle of this radius whatever the speed.
constexpr double HookStartY = 504.0;
constexpr double HookRadius = 48.0;

constexpr int MissingPictureGrey = 64;

}  // namespace

double Enemy::TargetX() const { return target != nullptr ? target->PenguinX(side) : x; }

double Enemy::TargetY() const { return target != nullptr ? target->PenguinY(side) : y; }

void Enemy::AimAtTarget() {
    heading = PlayAtan2(TargetY() - y, TargetX() - x) - HalfPi;
}

void Enemy::Move() {
    const double direction = heading + HalfPi;
    x += PlayCos(direction) * speed;
    y += PlaySin(direction) * speed;
}

void Enemy::TurnAtPenguinHeight() {
    const int tx = TruncToInt(TargetX());
    const int ty = TruncToInt(TargetY());
    if (turnMark != 0 || std::fabs(y - ty) >= TurnDistance) return;
    turnMark = 1;
    // Level with its penguin it runs straight at it; standing exactly above it, it goes left.
    heading = tx > x ? -HalfPi : HalfPi;
}

void Enemy::update() {
    heading += turnRate;
    switch (pattern) {
        case PatternFreeFlight:
            Move();
            break;
        case PatternTurnAtPenguin:
            TurnAtPenguinHeight();
            Move();
            TurnAtPenguinHeight();
            break;
        case PatternHook:
            if (y >= HookStartY) {
                // turnMark records the frame the hook began; begun in frame 0 it reads as undecided, so
                // the side is chosen again next frame.
                if (turnMark == 0) {
                    turnMark = frameCount;
                    turnSign = TruncToInt(TargetX()) > x ? -1 : 1;
                }
                heading += turnSign * speed / HookRadius;
            }
            Move();
            break;
        default:
            break;
    }
    frameCount += 1;
}

void Enemy::draw() {
    DrawFieldSquare(x, y, side, AlternatingPicture(frameCount, picture1, picture2),
                    GfxColor(MissingPictureGrey, MissingPictureGrey, MissingPictureGrey));
}

void Enemy::Digest(StateDigest& state) const {
    Unit::Digest(state);
    state.Add(heading);
    state.Add(turnMark);
}
