#include "units/brock.h"

#include "kit/kit.h"

namespace {

constexpr double RockStartY = -32.0;  // just above the field
constexpr double RockSpeed = 4.0;     // never read: the action scene moves rocks with the ice

}  // namespace

Brock::Brock(double x, int picture) : picture(picture) {
    hp = RockHp;
    this->x = x;
    y = RockStartY;
    speed = RockSpeed;
}

void Brock::update() {}

// Drawn wherever it is: the frame drawn over the fields' surroundings hides what lies outside. Its x
// already carries the right field's offset, so one formula serves both fields.
void Brock::draw() {
    GfxDrawImage(TruncToInt(x + LeftFieldScreenX - UnitPictureOffset), TruncToInt(y + FieldScreenY - UnitPictureOffset),
                 picture, 1);
}
