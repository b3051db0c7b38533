/*
 * Lists the stages with their best practice times and starts a practice of the chosen one. Both
 * ways in end in the same constructor, which reads the bests and, for a cleared run, saves its
 * time and notes whether it is a record. Drawing then works from those members without going back
 * to the file. Each update returns the scene to show next: this one, a new title or a new
 * practice.
 */
#include "menus/practice_scene.h"

#include <cstdio>
#include <string>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/press_hint.h"
#include "os/language.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/time_texts.h"

namespace {

constexpr int LabelX = 100;
constexpr int BestX = 560;
constexpr int HeadingY = 60;
constexpr int FirstRowY = 180;
constexpr int RowSpacing = 80;
// With four stages this is 180 + 80 * 4 + 40 = 540, which is 120 below the last row.
constexpr int RunLineY = FirstRowY + RowSpacing * StageCount + 40;
constexpr int TextCapacity = 160;

constexpr const char* Heading = TrLater("練習");
constexpr const char* StageLabels[StageCount] = {TrLater("ステージ0 (練習用)"), TrLater("ステージ1"),
                                                   TrLater("ステージ2"), TrLater("ステージ3")};
constexpr const char* BestFormat = TrLater("ベスト %s");
constexpr const char* NoBestText = "--.--";
constexpr const char* ClearedFormat = TrLater("ステージ%d クリア %s");
constexpr const char* NewBestFormat = TrLater("ステージ%d クリア %s ベスト更新！");
constexpr const char* LostFormat = TrLater("ステージ%d 失敗 %s");

int Black() { return GfxColor(0, 0, 0); }

}  // namespace

Scenes* MakePracticeScene() { return new PracticeScene(); }

Scenes* MakePracticeSceneAfterRun(int stage, PracticeEnd end, int stageFrames) {
    return new PracticeScene(stage, end, stageFrames);
}

// Null gives false, since a dynamic_cast of a null pointer is null.
bool IsPracticeScene(const Scenes* scene) { return dynamic_cast<const PracticeScene*>(scene) != nullptr; }

// Coming from the title is treated as a run given up: that end saves nothing and leaves the run's
// line undrawn.
PracticeScene::PracticeScene() : PracticeScene(PracticeStage, PracticeEnd::GivenUp, 0) {}

// The action scene's texts rely on the default font at the menus' size, and a practice may start before this
// scene is first drawn.
PracticeScene::PracticeScene(int stage, PracticeEnd end, int stageFrames)
    : cursor(stage), runStage(stage), runEnd(end), runFrames(stageFrames) {
    TxtSetSize(MenuFontSize);
    bests = ReadPracticeBestsFile();
    // The range check guards the indexing of bests below.
    if (end != PracticeEnd::Cleared || stage < 0 || stage >= StageCount) return;
    // Taken before the save, whose result replaces bests and may already hold the new time.
    const int before = bests[static_cast<size_t>(stage)];
    bests = SavePracticeTime(stage, stageFrames);
    // A first clear counts as a new best; a time equal to the old best does not.
    newBest = before == NoPracticeTime || stageFrames < before;
}

Scenes* PracticeScene::update(Scenes*) {
    // Keys held since the practice ended (its confirm, Escape) are no new presses.
    if (BackPressed()) return MakeTitleScene();
    if (ActionPressed(ActionUp)) --cursor;
    if (ActionPressed(ActionDown)) ++cursor;
    // Wrapped before the confirm is read, so a step and a confirm in one frame start the stage
    // just stepped to, with a valid number.
    cursor = WrapCursor(cursor, StageCount);
    if (MenuConfirmPressed()) return MakePracticeGameScene(cursor);
    return this;
}

void PracticeScene::draw() {
    GfxFillBox(0, 0, width, height, GfxColor(255, 255, 255), 1);
    TxtSetSize(MenuFontSize);
    TxtDraw(LabelX, HeadingY, Tr(Heading), Black(), 0);
    DrawMenuRows(LabelX, FirstRowY, RowSpacing, StageLabels, StageCount, cursor);
    for (int stage = 0; stage < StageCount; ++stage) {
        const int best = bests[static_cast<size_t>(stage)];
        const std::string time = best == NoPracticeTime ? NoBestText : StageTimeText(best);
        TxtDrawFormat(BestX, FirstRowY + RowSpacing * stage, MenuRowColour(stage == cursor), Tr(BestFormat),
                      time.c_str());
    }
    DrawRun();
    hint.Draw(PracticeHint(), Black());
}

void PracticeScene::DrawRun() const {
    char text[TextCapacity];
    switch (runEnd) {
        case PracticeEnd::Cleared:
            // Both formats take the stage and then the time, so one call serves either.
            std::snprintf(text, sizeof text, Tr(newBest ? NewBestFormat : ClearedFormat), runStage,
                          StageTimeText(runFrames).c_str());
            break;
        case PracticeEnd::Lost:
            std::snprintf(text, sizeof text, Tr(LostFormat), runStage, StageTimeText(runFrames).c_str());
            break;
        case PracticeEnd::GivenUp:
            // Leaves before the draw below, because text has not been filled in.
            return;
    }
    TxtDraw(LabelX, RunLineY, text, Black(), 0);
}

void PracticeScene::ReportProgress(GameProgress& progress) const {
    progress.screen = GameProgress::Screen::PracticeMenu;
    progress.practiceEnd = runEnd;
}
