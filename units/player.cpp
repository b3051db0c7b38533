/*
 * Holds the state of both penguins and draws them from one image. The first update loads the
 * evolution table and copies row 0 into the live attack values and speed. Evolve later copies
 * another row from that table in memory, so it relies on the update having run: before it, every
 * row is zeros.
 */
#include "units/player.h"

#include <cstdio>
#include <initializer_list>

#include "kit/kit.h"
#include "os/paths.h"

namespace {

constexpr int StartingLives = 3;

// A penguin's picture stands higher on its square than other units' do.
constexpr int PictureUpOffset = 14;

}  // namespace

int FormRow(int formCode) {
    switch (formCode) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 11: return 4;
        case 12: return 5;
        case 21: return 6;
        case 22: return 7;
        case 31: return 8;
        case 32: return 9;
        default: return 0;
    }
}

// The speed set here and the attack values from the field initialisers last only until the first
// update replaces them with row 0.
Player::Player(int image) {
    hp = StartingLives;
    ReturnToStart();
    speed = StartingEvolutionRow.speed;
    this->image = image;
}

void Player::update() {
    if (evolutionLoaded) return;
    // Set before loading, so a file that fails to open is not tried again every frame.
    evolutionLoaded = true;
    LoadEvolutionTable();
}

void ReadEvolutionTable(FILE* file, EvolutionRow (&table)[EvolutionRowCount]) {
    for (EvolutionRow& row : table) row = {0, 0, 0, 0};
    for (EvolutionRow& row : table) {
        // Only EOF ends the loop early. After "10,96,x" the row is 10, 96, 0, 0, and the rows
        // after it stop at the same x and stay zero.
        if (std::fscanf(file, "%d,%d,%d,%d", &row.attackPower, &row.attackWidth, &row.attackHeight, &row.speed) ==
            EOF) {
            break;
        }
    }
}

void Player::LoadEvolutionTable() {
    if (FILE* file = OpenGameFile(EvolutionTablePath, "r")) {
        ReadEvolutionTable(file, evolutionTable);
        std::fclose(file);
    } else {
        for (EvolutionRow& row : evolutionTable) row = StartingEvolutionRow;
    }
    const EvolutionRow& first = evolutionTable[0];
    speed = first.speed;
    attackPower = first.attackPower;
    attackWidth = first.attackWidth;
    attackHeight = first.attackHeight;
}

void Player::Evolve(int image, int formCode) {
    form = formCode;
    this->image = image;
    // Row 0 belongs to the starting form alone; every evolved form has a row of its own.
    const int row = FormRow(formCode);
    // Code 11 takes row 4; code 0 or an unknown code keeps the current values, though form and
    // image have already changed.
    if (row != 0) {
        const EvolutionRow& values = evolutionTable[row];
        attackPower = values.attackPower;
        attackWidth = values.attackWidth;
        attackHeight = values.attackHeight;
        speed = values.speed;
    }
    gauge = 0;
}

// Moves the penguins only; lives, form, gauge and invincibility stay as they are.
void Player::ReturnToStart() {
    x = PenguinStartX;
    y = PenguinStartY;
    leftX = PenguinStartX;
    leftY = PenguinStartY;
}

double Player::PenguinX(int side) const { return side == SideRight ? x : leftX; }

double Player::PenguinY(int side) const { return side == SideRight ? y : leftY; }

void Player::draw() {
    if (invincibleTimer % 2 != 0) return;
    GfxDrawImage(leftX + LeftFieldScreenX - UnitPictureOffset, leftY + FieldScreenY - PictureUpOffset, image, 1);
    GfxDrawImage(TruncToInt(x + RightFieldScreenX - UnitPictureOffset),
                 TruncToInt(y + FieldScreenY - PictureUpOffset), image, 1);
}

void Player::Digest(StateDigest& state) const {
    Unit::Digest(state);
    // Listed by hand: a new field stays out of the digest until named here.
    for (int value : {leftX, leftY, attackCooldown, attackPower, attackWidth, attackHeight, gauge, form,
                      invincibleTimer}) {
        state.Add(value);
    }
}
