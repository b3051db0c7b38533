#pragma once
// Numbers (and the one time rule) every screen of the game agrees on, kept apart from the program's start-up
// so that the scenes can use them without seeing how the program runs.

#include <string>
#include <vector>

#include "kit/kit.h"
#include "os/language.h"

// The rules a replay is played by, apart from the game's release version: bumped with any change of play
// results (a number, an order of random draws, a frame count, a last bit of the maths), so that a replay and the
// world ranking know which game a run was played in. 1 was play before replays carried it; 2 took play's sin, cos
// and atan2 from the platform's own maths (kit/play_math.h) and forbade fused multiply-adds.
constexpr int PlayVersion = 2;

// The client area every scene paints; scenes copy it when constructed.
constexpr int ScreenWidth = KitScreenWidth;
constexpr int ScreenHeight = KitScreenHeight;
// Frames per second the pacing aims at.
constexpr double FrameRate = 60.0;

// Caption of the boxes that report the game's own errors.
constexpr const char* ErrorBoxCaption = TrLater("エラー報告");

// The default font's size on the menu screens. The title sets it on every draw and the screens that draw
// with the default font but never set it (the action scene's texts among them) rely on that.
constexpr int MenuFontSize = 32;

// StageCount stages exist, 0 to 3. The stage a game starts at: the first, or the practice stage while 'D' is
// held on "Start".
constexpr int StageCount = 4;
constexpr int PracticeStage = 0;
constexpr int FirstStage = 1;
// Stages 1 to 3 are timed; their times make the results and the ranking.
constexpr int RecordedStageCount = 3;

// The data files' paths in the game files. The stage file of stage n, n = 0..3: a game starts at FirstStage;
// the practice stage (PracticeStage) repeats without end and costs no game over.
constexpr const char* EnemyTypesPath = "data/enemy.txt";
constexpr const char* PicturesPath = "data/pictures.txt";
constexpr const char* StageScriptPaths[StageCount] = {
    "data/stage0.txt", "data/stage1.txt", "data/stage2.txt", "data/stage3.txt"};
// Every data file that shapes play, in the order a replay digests them: the stage scripts, the enemy types,
// their pictures and the evolution table. The per-user files (bindings, volumes, ranking) are not among them.
std::vector<std::string> PlayDataFiles();

// The game's version, as the build gives it ("floeward --version", and every replay it records).
const char* GameVersion();

// The character value of a final form outside the evolution tree: the results and the ranking show no penguin.
constexpr int NoCharacter = -1;
