#pragma once
// A rock. Its x is the left field's x, or the right field's x plus RightFieldOffset, so one number tells
// both the field and the place. The action scene moves it; its own update does nothing.

#include "units/unit.h"

constexpr int RockHp = 1000;  // nothing ever lowers it: attacks do not reach rocks
// A rock whose x is this or more stands in the right field.
constexpr int RockRightFieldFrom = FieldWidth;
// Rocks enter in columns of UnitSize across the field.
constexpr int RockColumnCount = FieldWidth / UnitSize;

class Brock : public Unit {
public:
    Brock(double x, int picture);

    void update() override;
    void draw() override;

    int picture = 0;
};
