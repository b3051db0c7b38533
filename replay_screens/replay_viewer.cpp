#include "replay_screens/replay_viewer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/press_hint.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "os/paths.h"
#include "replay/replay_listing.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/text_lines.h"
#include "units/unit.h"

namespace {

// The strip stands in the band right of the right field, where the game draws only its frame's border.
constexpr int StripLeft = RightFieldScreenX + FieldWidth + 4;
constexpr int StripRight = ScreenWidth - 4;
constexpr int StripTop = FieldScreenY;
constexpr int StripBottom = FieldScreenY + FieldHeight;
constexpr int StripX = StripLeft + 4;
// One size for the run's state and the keys: as large as lets four full-width characters ("一時停止") fit the
// strip's width, so that it reads at the game's own scale.
constexpr int StripFontSize = 20;
constexpr int StripTextWidth = StripRight - StripX;
constexpr int LineSpacing = StripFontSize + 4;
constexpr int KeysGap = 10;
// No such face: the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* StripFontFace = "ReplayStrip";

constexpr int StepKey = 'N';

int White() { return GfxColor(255, 255, 255); }

bool PausePressed() { return ActionPressed(ActionPause) || PadPressed(PausePadBit); }

// Paused, one frame: N, or the pad's attack.
bool StepPressed() { return KeyPressed(StepKey) || PadPressed(PadBindings[ActionAttack]); }

// Frames a seek plays in one shown frame (about 15 ms on a two-core machine), so that the screen keeps its pace
// and Escape is heard; the whole game's stage 3 is some ten shown frames away.
constexpr uint32_t SeekSliceFrames = 1000;

// The first stage a run can reach after `stage`: the practice stage repeats itself.
int StageAfter(int stage) { return stage == PracticeStage ? PracticeStage : stage + 1; }

}  // namespace

ReplayViewerScene::ReplayViewerScene(Replay replay, WayBack wayBack)
    : replay_(std::move(replay)), wayBack_(std::move(wayBack)) {}

ReplayViewerScene::~ReplayViewerScene() {
    delete game_;
    if (watching_) FinishPlayback();
    SndSilence(0);
    KeepUserFilesUnchanged(false);
    FontDelete(font_);
}

void ReplayViewerScene::Start() {
    watching_ = true;
    KeepUserFilesUnchanged(true);
    StartWatching(Replay(replay_));
    game_ = MakeGameOfReplay(replay_.stage, replay_.practice);
    stage_ = NoStage;
    run_ = WatchingNow();
}

// The run from its start again: the session plays a fresh copy of the replay into a fresh game.
void ReplayViewerScene::Restart() {
    delete game_;
    FinishPlayback();
    drawDue_ = false;
    Start();
}

Scenes* ReplayViewerScene::update(Scenes*) {
    if (game_ == nullptr && !over_) Start();
    if (BackPressed()) return wayBack_();
    if (over_) {
        if (MenuConfirmPressed() || ++heldFrames_ >= EndHoldFrames) return wayBack_();
        return this;
    }
    if (Seeking()) {
        SeekOn();
        return this;
    }
    if (ActionPressed(ActionRight)) speed_ = std::min(speed_ + 1, ReplaySpeedCount - 1);
    if (ActionPressed(ActionLeft)) speed_ = std::max(speed_ - 1, 0);
    // A window that loses the focus pauses the viewer, as it pauses a game.
    if (PausePressed()) paused_ = !paused_;
    if (KeyPressed(FocusLostKey)) paused_ = true;
    const int asked = StageAsked();
    if (asked >= 0 && SeekToStage(asked)) {
        SeekOn();
    } else if (paused_) {
        if (StepPressed()) {
            int played = 0;
            PlayUntil([&played] { return played++ == 1; });
        }
    } else {
        const ReplaySpeed& speed = ReplaySpeeds[speed_];
        if (tick_++ % static_cast<uint32_t>(speed.every) == 0) {
            int played = 0;
            PlayUntil([&played, &speed] { return played++ == speed.updates; });
        }
    }
    HearAtNormalSpeed();
    return this;
}

// Keys 1 to 3 name a stage; the shoulders step from the stage shown. -1: none asked.
int ReplayViewerScene::StageAsked() const {
    for (int stage = FirstStage; stage <= RecordedStageCount; ++stage) {
        if (KeyPressed('0' + stage)) return stage;
    }
    if (PadPressed(LeftShoulderPadBit)) return std::max(stage_ - 1, replay_.stage);
    if (PadPressed(RightShoulderPadBit)) return StageAfter(stage_);
    return -1;
}

bool ReplayViewerScene::SeekToStage(int stage) {
    if (over_ || stage < replay_.stage || stage > LastStageReached(replay_)) return false;
    const auto known = stageStarts_.find(stage);
    if (known != stageStarts_.end() && known->second < run_.frame) Restart();
    soughtStage_ = stage;
    SndSilence(1);
    return true;
}

bool ReplayViewerScene::SoughtStageReached() const {
    const auto known = stageStarts_.find(soughtStage_);
    return known != stageStarts_.end() ? run_.frame >= known->second : stage_ == soughtStage_;
}

void ReplayViewerScene::SeekOn() {
    uint32_t slice = SeekSliceFrames;
    PlayUntil([this, &slice] { return SoughtStageReached() || slice-- == 0; });
    if (!over_ && !SoughtStageReached()) return;
    soughtStage_ = NoStage;
    HearAtNormalSpeed();
}

void ReplayViewerScene::PlayUntil(const std::function<bool()>& arrived) {
    while (!over_ && !arrived()) {
        if (drawDue_) {
            game_->draw();
            GfxDropFrame();
        }
        drawDue_ = PlayFrame();
    }
}

bool ReplayViewerScene::PlayFrame() {
    const bool taken = TakeWatchedFrame();
    if (taken) {
        // A game left through its host (Escape, Back from its pause) hands over to a title: the run is over.
        Scenes* next = game_->update(nullptr);
        if (next != game_) delete next;
    }
    LeaveWatchedFrame();
    run_ = WatchingNow();
    // The frame that ends the game has handed over to a title, which is not part of the run.
    if (!taken || run_.over) {
        EndRun();
        return false;
    }
    NoteStage();
    return true;
}

void ReplayViewerScene::NoteStage() {
    const Scenes* screen = game_->childScene;
    if (screen == nullptr) return;
    GameProgress progress;
    screen->ReportProgress(progress);
    if (progress.screen != GameProgress::Screen::Play || progress.stage == stage_) return;
    stage_ = progress.stage;
    stageStarts_.emplace(stage_, run_.frame);
}

void ReplayViewerScene::EndRun() {
    delete game_;
    game_ = nullptr;
    report_ = FinishPlayback();
    watching_ = false;
    over_ = true;
    drawDue_ = false;
}

void ReplayViewerScene::HearAtNormalSpeed() { SndSilence(paused_ || speed_ != NormalReplaySpeed ? 1 : 0); }

void ReplayViewerScene::draw() {
    if (!painted_) {
        GfxFillBox(0, 0, ScreenWidth, ScreenHeight, GfxColor(0, 0, 0), 1);
        painted_ = true;
    }
    if (drawDue_) {
        game_->draw();
        drawDue_ = false;
    }
    DrawStrip();
}

void ReplayViewerScene::DrawStrip() {
    if (font_ < 0) font_ = FontCreate(StripFontFace, StripFontSize, -1, -1, -1, -1, 0, -1, -1);
    GfxSetClipArea(0, 0, ScreenWidth, ScreenHeight);
    GfxFillBox(StripLeft, StripTop, StripRight, StripBottom, GfxColor(16, 24, 48), 1);
    int y = StripTop + 8;
    auto line = [&](int colour, const std::string& text) {
        y = DrawLinesWithin(StripX, y, LineSpacing, colour, font_, text, StripTextWidth);
    };
    line(GfxColor(255, 80, 80), Tr("REPLAY"));
    line(White(), PlayTimeText(run_.frame));
    line(White(), "/" + PlayTimeText(replay_.outcome.frameCount));
    line(GfxColor(255, 255, 0), ReplaySpeeds[speed_].label);
    if (over_) {
        line(GfxColor(255, 255, 0), Tr("おわり"));
    } else if (Seeking()) {
        line(GfxColor(255, 255, 0), Tr("移動中..."));
    } else if (paused_) {
        line(GfxColor(255, 255, 0), Tr("一時停止"));
    } else {
        y += LineSpacing;
    }
    const int grey = GfxColor(180, 190, 210);
    const std::string attack = PadBindingName(PadBindings[ActionAttack]);
    // Each key in full, its use under it in words; a line too wide breaks at its " / " and spaces.
    const std::pair<std::string, const char*> keys[] = {
        {KeyName(KeyBindings[ActionPause]) + " / Start", TrLater("一時停止")},
        {KeyName(StepKey) + (attack.empty() ? "" : " / " + attack), TrLater("コマ送り")},
        {KeyName(KeyBindings[ActionLeft]) + " / " + KeyName(KeyBindings[ActionRight]), TrLater("速さ")},
        {"1 2 3 / LB RB", TrLater("ステージ")},
        {"Esc / Back", TrLater("もどる")},
    };
    for (const auto& [key, what] : keys) {
        y += KeysGap;
        line(White(), key);
        line(grey, Tr(what));
    }
}
