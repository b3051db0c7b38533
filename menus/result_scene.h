#pragma once
// The results after the third stage: a still picture until the first confirm, then a drum roll in which the
// three stage times and their total settle digit by digit, most significant first. A confirm once the roll has
// run 350 frames leads to the ranking's name entry with the total and the character value; a line at the foot
// says so while a confirm does something. There is no way back: leaving would lose the ranking's row. A game
// that races a run shows each settled time's difference to it.

#include "menus/press_hint.h"
#include "scene_services/game_constants.h"
#include "scene_services/scenes.h"

constexpr int ResultStageCount = RecordedStageCount;
constexpr int StageDigitCount = 5;  // hundredths of a second, 10^4 down to 10^0
constexpr int TotalDigitCount = 6;  // 10^5 down to 10^0
constexpr int ResultWaiting = 0;
constexpr int ResultRolling = 1;
// Frames of roll after which a confirm leaves.
constexpr int RollFramesBeforeLeaving = 350;

// The decimal digits of a time in frames, counted in hundredths of a second, most significant first; digits
// above `count` are dropped. The hundredths are formed in floating point and truncated, so a time can show a
// hundredth less than its exact value.
void TimeDigits(int frames, int* digits, int count);

class ResultScene : public Scenes {
public:
    // Loads both pictures and the drum roll and reads the effect volume at once. characterValue 0..9 names the
    // final form's picture in the ranking, -1 none.
    ResultScene(int stage1Frames, int stage2Frames, int stage3Frames, int characterValue);
    // Releases the two pictures and the drum roll, which still plays to its end.
    ~ResultScene() override;

    // Never null: this scene, or a new RankScene in name-entry mode.
    Scenes* update(Scenes* host) override;
    void draw() override;
    // Where the roll stands.
    void Digest(StateDigest& state) const override;
    // Results: the total and the final form's character.
    void ReportProgress(GameProgress& progress) const override;

    int resultPicture = -1;
    int rollPicture = -1;
    int rollCounter = 0;
    int state = ResultWaiting;
    int stageFrames[ResultStageCount] = {};
    int totalFrames = 0;
    int stageDigits[ResultStageCount][StageDigitCount] = {};
    int totalDigits[TotalDigitCount] = {};
    int characterValue = -1;
    int musicPercent = 0;  // read with the effect percent; nothing here plays music
    int effectPercent = 0;
    int drumRoll = -1;
    int splitFont = -1;

private:
    PressHint hint;

    // One row of the roll: its label at y, and its digits at xs, each settling at its own count.
    void DrawRow(int y, const char* label, const int* digits, const int* xs, const int* settleCounts,
                 int count) const;
    // Each stage's and the total's difference to the raced run (race_reference.h), when the game races one.
    void DrawSplits() const;
};
