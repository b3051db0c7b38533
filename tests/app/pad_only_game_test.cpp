// A whole game played with a pad alone, through RunApp and SDL's virtual joystick: the title, three stages,
// the results, the name entry, the ranking and the title again, with no key ever down.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "menus/title_scene.h"
#include "os/keyboard.h"
#include "os/messages.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "tests/support/scripted_app.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_draws.h"
#include "units/boss.h"
#include "units/player.h"

namespace {

// A run that goes wrong ends here instead of running on.
constexpr int PresentLimit = 4000;

struct PadRun {
    SDL_Joystick* pad = nullptr;
    int presents = 0;
    int titlesSeen = 0;
    std::vector<std::string> screens;  // each screen once, in the order they came
    int stagesPlayed = 0;
    double startX = 0;
    double furthestX = 0;
    int heldRightFrames = 0;
    bool padHintSeen = false;  // the play screen's keys with the pad's names beside them
};

PadRun* ActiveRun = nullptr;

// The scene the player looks at: a game host's child, or the loop's own scene.
Scenes* Shown() {
    if (auto* host = dynamic_cast<GameScene*>(CurrentScene)) return host->childScene;
    return CurrentScene;
}

void SetPad(bool attack, bool up, bool right) {
    SDL_JoystickSetVirtualButton(ActiveRun->pad, SDL_CONTROLLER_BUTTON_A, attack);
    SDL_JoystickSetVirtualButton(ActiveRun->pad, SDL_CONTROLLER_BUTTON_DPAD_UP, up);
    SDL_JoystickSetVirtualButton(ActiveRun->pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right);
}

void Note(const std::string& screen) {
    if (ActiveRun->screens.empty() || ActiveRun->screens.back() != screen) ActiveRun->screens.push_back(screen);
}

// What the player does on each screen; every other frame lets go of everything, so each press is a new one.
void PlayNextFrame() {
    Scenes* shown = Shown();
    const bool tap = ActiveRun->presents % 2 == 0;
    if (auto* title = dynamic_cast<TitleScene*>(shown)) {
        Note("title");
        // The first title starts a game; after the ranking, up to Exit and out.
        const bool leaving = ActiveRun->screens.size() > 1;
        const bool onExit = title->cursor == TitleItemCount - 1;
        SetPad(tap && (!leaving || onExit), tap && leaving && !onExit, false);
    } else if (auto* play = dynamic_cast<GameActScene*>(shown)) {
        Note("stage");
        if (play->stageCleared) {
            SetPad(tap, false, false);
        } else if (ActiveRun->heldRightFrames < 20) {
            // The pad's right moves the penguins before the first fight.
            if (ActiveRun->heldRightFrames == 0) ActiveRun->startX = play->player->x;
            ActiveRun->furthestX = std::max(ActiveRun->furthestX, play->player->x);
            SetPad(false, false, true);
            ++ActiveRun->heldRightFrames;
        } else if (!play->bossFight) {
            // Each stage's bosses come at once, weak, right above the penguins: the pad's attack beats them.
            ++ActiveRun->stagesPlayed;
            play->rightBoss = new Boss(BossKindQueenFish, SideRight, BossPictures{});
            play->leftBoss = new Boss(BossKindQueenFish, SideLeft, BossPictures{});
            for (Boss* boss : {play->rightBoss, play->leftBoss}) boss->hp = 1;
            play->rightBoss->x = play->player->x - 48;
            play->leftBoss->x = play->player->leftX - 48;
            play->rightBoss->y = play->leftBoss->y = play->player->y - 70;
            play->bossFight = true;
            SetPad(false, false, false);
        } else {
            SetPad(true, false, false);
        }
    } else if (dynamic_cast<ResultScene*>(shown) != nullptr) {
        Note("results");
        SetPad(tap, false, false);
    } else if (auto* rank = dynamic_cast<RankScene*>(shown)) {
        Note(rank->InNameEntry() ? "name entry" : "ranking");
        // Z for the first letter, then save.
        const bool stepping = rank->InNameEntry() && rank->letters[0] == 'A';
        SetPad(tap && !stepping, tap && stepping, false);
    } else {
        // Between the title's Exit and the end of the loop nothing is shown.
        if (shown != nullptr) Note("other");
        SetPad(false, false, false);
    }
}

int PresentAndPlay() {
    GfxPresent();
    for (const DrawnText& text : TextDrawRecorder::Drawn()) {
        ActiveRun->padHintSeen = ActiveRun->padHintSeen || text.text == "A / S (LB / RB) : 選択  •  C (B) : 進化";
    }
    TextDrawRecorder::Drawn().clear();
    if (++ActiveRun->presents >= PresentLimit) PostQuitMessage(0);
    PlayNextFrame();
    return 0;
}

TEST(PadOnlyGame, FromTheTitleThroughThreeStagesTheResultsAndTheRankingBackToTheTitle) {
    TempFolder folder;
    folder.WriteFile(UserFile(KeyConfigName), "8,4,1,2,16,32,256,1024,0,0,0,0");
    // The dummy window never has the focus, and SDL drops pad input to a program without it unless told not to.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real pad is attached and would be the first pad";
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "test pad";
    const int device = SDL_JoystickAttachVirtualEx(&description);
    ASSERT_GE(device, 0) << SDL_GetError();
    PadRun run;
    run.pad = SDL_JoystickOpen(device);
    ASSERT_NE(run.pad, nullptr) << SDL_GetError();
    ActiveRun = &run;
    {
        const TextDrawRecorder texts;
        RunAppScripted(PresentAndPlay);
    }
    ActiveRun = nullptr;
    SDL_JoystickClose(run.pad);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);

    EXPECT_EQ(CurrentScene, nullptr) << "the title's Exit ends the game";
    EXPECT_LT(run.presents, PresentLimit);
    EXPECT_EQ(run.screens,
              (std::vector<std::string>{"title", "stage", "results", "name entry", "ranking", "title"}));
    EXPECT_EQ(run.stagesPlayed, 3);
    EXPECT_GT(run.furthestX, run.startX);
    EXPECT_TRUE(run.padHintSeen);
    EXPECT_EQ(folder.ReadFile(UserFile(RankingName)).substr(0, 4), "ZAA ");
}

}  // namespace
