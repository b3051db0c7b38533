#pragma once
// The short flash drawn where an attack struck an enemy. It counts its updates; the action scene removes it
// once the count passes EffectLastFrame, so it is seen in four frames.

#include "units/unit.h"

constexpr int EffectLastFrame = 3;

class Effect : public Unit {
public:
    Effect(double x, double y, int side, int picture);

    void update() override;
    // The picture, or a light grey square when the picture handle is below 1.
    void draw() override;

    int side = SideRight;
    int picture1 = 0;
    int picture2 = 0;
    int frameCount = 0;
};
