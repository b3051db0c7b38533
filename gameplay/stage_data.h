#pragma once

#include <cstdio>
#include <string>

#include "scene_services/game_constants.h"

// Records of the stage data files: the stage scripts "data/stage0.txt" to "data/stage3.txt", the enemy types
// of "data/enemy.txt" and the enemy pictures of "data/pictures.txt". The readers trust none of them: a number
// that does not fit its table is skipped, never used as an index.

// One line of a stage script: what enters which field at which frame.
struct ScriptRow {
    int time;   // frameCounter from which the row fires; ScriptEndTime marks the end of the script
    int type;   // 1 or more: enemy type; ScriptRockType: a rock; -1, -2, -3: the boss fight of that kind
    int side;   // as the file numbers the fields: 1 = left, 2 = right
    int x;      // field x; ScriptRandomPlace = random
    int y;      // field y; 0 = just above the field; ScriptRandomPlace = random
    int angle;  // heading of a new enemy, in degrees
};

constexpr int ScriptEndTime = -1;
constexpr int ScriptRockType = -10;
constexpr int ScriptRandomPlace = 1000;
// The script table; the last row is kept for the end marker, so a stage file gives at most 4999 rows.
constexpr int ScriptCapacity = 5000;
constexpr int ScriptRowLimit = ScriptCapacity - 1;

// One entry of the enemy type table, indexed by type number.
struct EnemyType {
    int hp;
    double speed;     // pixels per frame
    double turnRate;  // radians added to the heading every frame
    int pattern;      // movement pattern code
    int aimed;        // 1: the heading turns toward the penguin of its field at creation
    int picture;      // index into the scene's pictures
};

constexpr int EnemyTypeCount = 50;

// The two pictures an enemy alternates between; both NoPicture when no line fills the entry.
struct PicturePair {
    int first;
    int second;
};

constexpr int PicturePairCount = 50;
constexpr int NoPicture = -1;

// A picture path built from a base name of "data/pictures.txt" must fit this buffer with its terminating
// zero: "img/" + base + "_1.png" leaves room for a base name of at most PictureBaseNameLimit characters.
constexpr int PicturePathSize = 512;
constexpr int PictureBaseNameLimit = PicturePathSize - 1 - static_cast<int>(sizeof("img/_1.png") - 1);

// The readers (stage_files.cpp) take an open file and leave it open. Each reads until the first line that
// does not fit its pattern.
// Fills the entries of `types` that lines name; a line with a number outside a table or a speed or turn rate
// that is not a finite number is skipped. Other entries keep their values.
void ReadEnemyTypes(FILE* file, EnemyType (&types)[EnemyTypeCount]);
// The base name of each picture pair by number ("" where no line names one); a name too long for a path
// skips its line.
using PictureNames = std::string[PicturePairCount];
void ReadPictureNames(FILE* file, PictureNames& names);
// Up to ScriptRowLimit rows, then the end marker.
void ReadStageScript(FILE* file, ScriptRow (&script)[ScriptCapacity]);

// Whether a number read from a data file may index a table of `count` entries.
inline bool IsTableIndex(int value, int count) { return value >= 0 && value < count; }
