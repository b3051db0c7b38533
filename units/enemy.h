#pragma once
// One scripted enemy in one field. The action scene creates it (SpawnEnemy) from an entry of the enemy type
// table, calls update once a frame and removes it when it leaves its field, dies or touches its penguin.

#include "units/unit.h"

class Player;

// Movement patterns of the enemy type table; any other value stands still.
constexpr int PatternFreeFlight = 1;
constexpr int PatternTurnAtPenguin = 2;
constexpr int PatternHook = 3;

class Enemy : public Unit {
public:
    // heading + HalfPi, added to the turn rate every frame, then one step by the pattern.
    void update() override;
    // Its picture, alternating every 60 frames, or a dark grey square when it has none.
    void draw() override;
    // Its heading and turn mark.
    void Digest(StateDigest& state) const override;

    // Turns the heading straight toward the target penguin; used at creation for aimed types.
    void AimAtTarget();
    // The target penguin of this enemy's field, as doubles (the right penguin untruncated).
    double TargetX() const;
    double TargetY() const;

    int typeIndex = 0;
    double heading = 0.0;  // radians; the direction of motion is heading + HalfPi, 0 = straight down
    // Any side but SideRight stands for the left field, here as in the attack and the contact tests; only a
    // malformed stage file gives one.
    int side = SideRight;
    int picture1 = -1;
    int picture2 = -1;
    int frameCount = 0;
    Player* target = nullptr;  // not owned
    int turnMark = 0;
    int turnSign = 0;
    double turnRate = 0.0;
    int pattern = 0;
    int aimed = 0;

private:
    void Move();
    void TurnAtPenguinHeight();
};
