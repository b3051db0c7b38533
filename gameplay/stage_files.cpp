#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameplay/stage_data.h"

// The readers of the stage data files. Each takes an open file from its caller, so the same code reads the
// game's files and, in the fuzz harnesses, bytes from memory.

namespace {

// "%d,%s" with the name bounded: one character more than a name may have, so that a longer one shows up
// as filling the buffer. The width in the pattern must match PictureBaseNameLimit + 1.
constexpr const char* PictureLinePattern = "%d,%502s";
static_assert(PictureBaseNameLimit + 1 == 502, "PictureLinePattern's width follows the base name limit");

void SkipRestOfWord(FILE* file) {
    int c = std::fgetc(file);
    while (c != EOF && !std::isspace(c)) c = std::fgetc(file);
}

}  // namespace

void ReadEnemyTypes(FILE* file, EnemyType (&types)[EnemyTypeCount]) {
    int number = 0;
    EnemyType type{};
    while (std::fscanf(file, "%d,%d,%lf,%lf,%d,%d,%d", &number, &type.hp, &type.speed, &type.turnRate,
                       &type.pattern, &type.aimed, &type.picture) == 7) {
        // A type or picture number outside the tables would reach past them later: such a line is skipped.
        if (!IsTableIndex(number, EnemyTypeCount) || !IsTableIndex(type.picture, PicturePairCount)) continue;
        // "%lf" takes "nan" and "inf": such an enemy would never move, leave, be hit or touch anything, yet
        // hold its slot for the whole stage. Its line is skipped too.
        if (!std::isfinite(type.speed) || !std::isfinite(type.turnRate)) continue;
        types[number] = type;
    }
}

void ReadPictureNames(FILE* file, PictureNames& names) {
    int number = 0;
    char baseName[PictureBaseNameLimit + 2];
    while (std::fscanf(file, PictureLinePattern, &number, baseName) == 2) {
        if (std::strlen(baseName) > static_cast<size_t>(PictureBaseNameLimit)) {
            // Too long for a path: the rest of this name is passed over and the line skipped.
            SkipRestOfWord(file);
            continue;
        }
        // A number listed again takes the later line.
        if (IsTableIndex(number, PicturePairCount)) names[number] = baseName;
    }
}

void ReadStageScript(FILE* file, ScriptRow (&script)[ScriptCapacity]) {
    int rows = 0;
    while (rows < ScriptRowLimit) {
        ScriptRow& row = script[rows];
        if (std::fscanf(file, "%d,%d,%d,%d,%d,%d", &row.time, &row.type, &row.side, &row.x, &row.y, &row.angle) !=
            6) {
            // A half-read line is not part of the script.
            row = ScriptRow{};
            break;
        }
        ++rows;
    }
    script[rows].time = ScriptEndTime;
}
