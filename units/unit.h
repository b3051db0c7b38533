#pragma once
// The base of everything that stands on the play fields, and the field geometry all units share.

#include <climits>
#include <cmath>

#include "units/state_digest.h"

// Which field a unit belongs to. Stage files number the fields the other way round (1 = left); the script
// converts when it reads them.
constexpr int SideRight = 1;
constexpr int SideLeft = 2;

// Each field is FieldWidth x FieldHeight with its origin at the top-left; y grows downward.
constexpr int FieldWidth = 384;
constexpr int FieldHeight = 600;
// Screen position of the left field's origin; the right field stands RightFieldOffset further right.
constexpr int LeftFieldScreenX = 100;
constexpr int FieldScreenY = 50;
constexpr int RightFieldOffset = 416;
constexpr int RightFieldScreenX = LeftFieldScreenX + RightFieldOffset;
// Penguins, enemies, rocks and hit effects are squares of this size, their position the top-left corner.
constexpr int UnitSize = 32;
// Their pictures are larger than the square and stand this far left of it; above it by as much, except a
// penguin's, which stands higher.
constexpr int UnitPictureOffset = 9;

// The game's own values of pi; headings and sways are tuned to these exact decimals, not to M_PI.
constexpr double GamePi = 3.14159265359;
constexpr double HalfPi = 1.570796326795;

// Doubles become ints by truncation toward zero. Only wild data (a speed of 1e300 or "nan" in a table) can
// push a position beyond int's range; such values stop at its ends and NaN gives 0, so no conversion is
// undefined.
inline int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Hit points and screen corners add and subtract values from the tables; wild ones (an attack power of
// INT_MIN) stop at int's ends instead of wrapping.
inline int ClampToInt(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
inline int SaturatingAdd(int a, int b) { return ClampToInt(static_cast<long long>(a) + b); }
inline int SaturatingSub(int a, int b) { return ClampToInt(static_cast<long long>(a) - b); }

// Units are created on the heap by the action scene, which owns them through one pointer each and deletes
// them through the virtual destructor. No unit owns a picture: every handle belongs to the scene.
class Unit {
public:
    virtual void update() = 0;
    virtual void draw() = 0;
    // Adds the play state the unit holds (hit points, position, speed); a kind that holds more adds it after.
    // What only shows (pictures, animation counters) is left out.
    virtual void Digest(StateDigest& state) const;
    virtual ~Unit() = default;

    int hp = 0;
    double x = 0.0;  // field coordinates, except a rock's x, which carries RightFieldOffset in the right field
    double y = 0.0;
    double speed = 0.0;  // pixels per frame
    int image = 0;       // only the Player's current picture
};

// The picture an enemy or a hit effect shows after frameCount updates: picture2 for the first 60, then
// picture1 for 60, taking turns.
int AlternatingPicture(int frameCount, int picture1, int picture2);

// Draws a UnitSize square unit of a field (any side but SideRight is the left field): the picture at
// UnitPictureOffset, or a square of missingColour when the handle is below 1. Nothing is
// drawn unless x lies in (-UnitSize, FieldWidth]; y is not tested, the frame around the fields hides the rest.
void DrawFieldSquare(double x, double y, int side, int picture, int missingColour);
