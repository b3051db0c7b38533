#pragma once
// The player's unit: one Player stands for both penguins, the right one at (x, y), the left one at
// (leftX, leftY). The action scene moves them and attacks with them; the Player itself switches forms,
// reads the evolution table and draws both penguins.

#include <cstdio>

#include "units/unit.h"

// One form's attack values and speed; speed is a whole number in the file and becomes the double `speed`.
struct EvolutionRow {
    int attackPower;
    int attackWidth;
    int attackHeight;
    int speed;
};

constexpr int EvolutionRowCount = 10;
// What a new Player starts with, and every row of the table when its file cannot be opened, so the penguin
// still attacks and moves in every form.
constexpr EvolutionRow StartingEvolutionRow = {10, 96, 128, 4};
constexpr const char* EvolutionTablePath = "data/evolution.txt";

// Reads the rows in order from an open file (left open), each "%d,%d,%d,%d". A value the pattern cannot
// read stays 0; the values index nothing, so any number is safe to keep.
void ReadEvolutionTable(FILE* file, EvolutionRow (&table)[EvolutionRowCount]);

// Both penguins start, and return after a miss, on this spot, the square centred in the field.
constexpr int PenguinStartX = (FieldWidth - UnitSize) / 2;
constexpr int PenguinStartY = 500;

// The row of the evolution table for a form code (0; 1..3; 11, 12, 21, 22, 31, 32), which is also the
// character value of the results. Any other code gives row 0.
int FormRow(int formCode);

class Player : public Unit {
public:
    explicit Player(int image);

    // Reads the evolution table on the first call only.
    void update() override;
    // Both penguins, blinking: hidden while invincibleTimer is odd.
    void draw() override;
    // Its position in the left field, attack, gauge, form and invincibility.
    void Digest(StateDigest& state) const override;

    // Fills evolutionTable from data/evolution.txt and applies row 0.
    void LoadEvolutionTable();
    // Switches to formCode wearing image; an evolved form takes its row's values. The gauge empties.
    void Evolve(int image, int formCode);
    // Puts both penguins on the start spot.
    void ReturnToStart();
    // The penguin of a field: the right one for SideRight, the left one for any other side.
    double PenguinX(int side) const;
    double PenguinY(int side) const;

    int leftX = PenguinStartX;
    int leftY = PenguinStartY;
    int attackCooldown = 0;
    int attackReload = 15;
    int attackPower = StartingEvolutionRow.attackPower;
    int attackWidth = StartingEvolutionRow.attackWidth;
    int attackHeight = StartingEvolutionRow.attackHeight;
    int gauge = 0;
    int gaugeMax = 20;
    int form = 0;
    int invincibleTimer = 0;
    bool evolutionLoaded = false;
    EvolutionRow evolutionTable[EvolutionRowCount] = {};
};
