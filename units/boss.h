#pragma once
// One of the two bosses of a boss fight, one per field. The fight itself (entry, the kinds' cycles, the rock
// rows) is run by the action scene; a boss only counts its frames, runs down its flash and draws itself.

#include "units/unit.h"

constexpr int BossKindQueenFish = 1;
constexpr int BossKindKillerWhale = 2;
constexpr int BossKindWhale = 3;

// A boss's box; its position is the box's top-left corner.
constexpr int BossWidth = 128;
constexpr int BossHeight = 64;

// The pictures a boss wears; picture3 is the whale's third frame and 0 for the other kinds.
struct BossPictures {
    int picture1 = 0;
    int hitPicture = 0;
    int picture2 = 0;
    int picture3 = 0;
};

// Hit points of each of the two bosses of a kind; 0 for a kind that has no fight.
int BossMaxHp(int kind);

class Boss : public Unit {
public:
    // Centred above the field, out of sight, at full hit points.
    Boss(int kind, int side, const BossPictures& pictures);

    void update() override;
    // Its picture by the frame count, or the hit picture shaken by up to 2 pixels while it flashes.
    void draw() override;
    // Its flash, and where its kind's pattern stands.
    void Digest(StateDigest& state) const override;

    int kind = 0;
    int side = SideRight;
    int picture1 = 0;
    int hitPicture = 0;
    int picture2 = 0;
    int picture3 = 0;
    int frameCount = 0;
    int maxHp = 0;
    int flashTimer = 0;
    int state = 0;  // meaning depends on the kind
    int step = 0;
};
