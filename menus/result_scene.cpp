#include "menus/result_scene.h"

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/press_hint.h"
#include "os/language.h"
#include "scene_services/race_reference.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"
#include "scene_services/time_texts.h"

namespace {

constexpr const char* ResultPicturePath = "img/result.png";
constexpr const char* DrumRollPath = "sound/dramrole.wav";
constexpr int RollFontSize = 92;
constexpr int LabelX = 200;
constexpr int LargestDigit = 9;

// The labels leave blanks where the digits fall, with the decimal point between seconds and hundredths.
constexpr const char* StageLabels[ResultStageCount] = {TrLater("Stage1     .  s"), TrLater("Stage2     .  s"),
                                                           TrLater("Stage3     .  s")};
constexpr const char* TotalLabel = TrLater(" Total     .  s");
constexpr int StageRowY[ResultStageCount] = {100, 250, 400};
constexpr int TotalRowY = 600;
constexpr int StageDigitX[StageDigitCount] = {550, 600, 650, 750, 800};
constexpr int TotalDigitX[TotalDigitCount] = {500, 550, 600, 650, 750, 800};
// Each row appears once the roll counter passes its count (the first from the start of the roll); its digits
// settle ten frames apart.
constexpr int StageRowShownAfter[ResultStageCount] = {-1, 60, 120};
constexpr int StageSettleCounts[ResultStageCount][StageDigitCount] = {
    {10, 20, 30, 40, 50}, {70, 80, 90, 100, 110}, {130, 140, 150, 160, 170}};
constexpr int TotalRowShownAfter = 200;
constexpr int TotalSettleCounts[TotalDigitCount] = {240, 250, 260, 270, 280, 290};
// The splits against the raced run: under each row, right of its label, once the row's digits have settled.
// Their own font, so that the roll's size stays the default font's.
constexpr const char* SplitFontFace = "SplitFont";
constexpr int SplitFontSize = 40;
constexpr int SplitX = 560;
constexpr int SplitDropY = 96;

}  // namespace

void TimeDigits(int frames, int* digits, int count) {
    int hundredths = StageTimeHundredths(frames);
    for (int digit = count - 1; digit >= 0; --digit) {
        digits[digit] = hundredths % 10;
        hundredths /= 10;
    }
}

Scenes* MakeResultScene(int stage1Frames, int stage2Frames, int stage3Frames, int characterValue) {
    return new ResultScene(stage1Frames, stage2Frames, stage3Frames, characterValue);
}

void PrepareResultScene() {
    GfxPreloadImage(ResultPicturePath);
    SndPreloadSound(DrumRollPath);
}

ResultScene::ResultScene(int stage1Frames, int stage2Frames, int stage3Frames, int characterValue)
    : stageFrames{stage1Frames, stage2Frames, stage3Frames},
      totalFrames(stage1Frames + stage2Frames + stage3Frames),
      characterValue(characterValue) {
    resultPicture = GfxLoadImage(ResultPicturePath, 0);
    splitFont = FontCreate(SplitFontFace, SplitFontSize, -1, -1, -1, -1, 0, -1, -1);
    rollPicture = GfxLoadImage(RollPicturePath, 0);
    drumRoll = SndLoad(DrumRollPath, SoundPlaysAtOnce, -1);
    for (int stage = 0; stage < ResultStageCount; ++stage) {
        TimeDigits(stageFrames[stage], stageDigits[stage], StageDigitCount);
    }
    TimeDigits(totalFrames, totalDigits, TotalDigitCount);
    const SoundVolumes volumes = ReadSoundVolumes();
    musicPercent = volumes.musicPercent;
    effectPercent = volumes.effectPercent;
    SndSetVolume(KitVolume(effectPercent), drumRoll);
}

// The drum roll may still sound on the name entry: the kit frees it once it has played.
ResultScene::~ResultScene() {
    GfxFreeImage(resultPicture, 0);
    GfxFreeImage(rollPicture, 0);
    FontDelete(splitFont);
    SndFree(drumRoll, SndFreeAfterPlaying);
}

Scenes* ResultScene::update(Scenes*) {
    const bool confirm = MenuConfirmPressed();
    if (confirm && state == ResultWaiting) {
        SndPlay(drumRoll, SndPlayOnce, 1);
        state = ResultRolling;
        rollCounter = 0;
    }
    // Each press counts once: a confirm held down since the roll began never leaves.
    if (confirm && state == ResultRolling && rollCounter >= RollFramesBeforeLeaving) {
        return MakeNameEntryScene(totalFrames, characterValue);
    }
    if (state == ResultRolling) ++rollCounter;
    return this;
}

// The line of what to press shows while a confirm does something: before the roll, and once it may be left.
void ResultScene::draw() {
    GfxDrawImage(0, 0, state == ResultWaiting ? resultPicture : rollPicture, 0);
    TxtSetSize(RollFontSize);
    if (state == ResultWaiting) {
        // The results' picture is light at its foot.
        hint.Draw(NextHint(), GfxColor(0, 0, 0));
        return;
    }
    if (rollCounter >= RollFramesBeforeLeaving) hint.Draw(NextHint(), GfxColor(255, 255, 255));
    for (int stage = 0; stage < ResultStageCount; ++stage) {
        if (rollCounter <= StageRowShownAfter[stage]) continue;
        DrawRow(StageRowY[stage], StageLabels[stage], stageDigits[stage], StageDigitX, StageSettleCounts[stage],
                StageDigitCount);
    }
    if (rollCounter > TotalRowShownAfter) {
        DrawRow(TotalRowY, TotalLabel, totalDigits, TotalDigitX, TotalSettleCounts, TotalDigitCount);
    }
    DrawSplits();
}

void ResultScene::DrawSplits() const {
    const auto& reference = RaceReferenceNow();
    if (!reference) return;
    int referenceTotal = 0;
    const auto split = [this](int y, int settledAt, int frames, int referenceFrames) {
        if (rollCounter < settledAt) return;
        const int hundredths = SplitHundredths(frames, referenceFrames);
        FontDrawFormat(SplitX, y + SplitDropY, SplitColour(hundredths), splitFont, "%s", SplitText(hundredths).c_str());
    };
    for (int stage = 0; stage < ResultStageCount; ++stage) {
        const int referenceFrames = reference->stageFrames[static_cast<size_t>(stage)];
        referenceTotal += referenceFrames;
        split(StageRowY[stage], StageSettleCounts[stage][StageDigitCount - 1], stageFrames[stage], referenceFrames);
    }
    split(TotalRowY, TotalSettleCounts[TotalDigitCount - 1], totalFrames, referenceTotal);
}

void ResultScene::DrawRow(int y, const char* label, const int* digits, const int* xs, const int* settleCounts,
                          int count) const {
    const int white = GfxColor(255, 255, 255);
    TxtDraw(LabelX, y, Tr(label), white, 0);
    for (int digit = 0; digit < count; ++digit) {
        if (rollCounter < settleCounts[digit]) {
            TxtDrawFormat(xs[digit], y, white, "%d", RndUpTo(LargestDigit));
            continue;
        }
        // Leading zeros of the two highest digits are hidden once settled; from the third digit on (the tens of
        // seconds in the total, the units in a stage) every digit shows.
        const bool leadingZero = digit == 0 ? digits[0] == 0 : digit == 1 && digits[0] == 0 && digits[1] == 0;
        if (!leadingZero) TxtDrawFormat(xs[digit], y, white, "%d", digits[digit]);
    }
}

void ResultScene::Digest(StateDigest& digest) const {
    digest.Add(state);
    digest.Add(rollCounter);
}

void ResultScene::ReportProgress(GameProgress& progress) const {
    progress.screen = GameProgress::Screen::Results;
    progress.totalFrames = totalFrames;
    progress.characterValue = characterValue;
}
