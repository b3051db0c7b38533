// Whole games played with a pad alone, through RunApp and SDL's virtual joystick, and with the keyboard alone:
// a game paused and given up, a game lost and its game over left with the back button, and a game through
// three stages, the results, the name entry and the ranking back to the title, which is left by its Exit. No
// screen on the way holds the player.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/game_over_scene.h"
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

// What the player holds in a frame, as bits; each device gives them its own way.
constexpr int Attack = 1, Up = 2, Right = 4, Pause = 8, Back = 16;

struct DeviceRun {
    SDL_Joystick* pad = nullptr;  // null: the keyboard plays
    int presents = 0;
    std::vector<std::string> screens;  // each screen as it came, once until another came
    int stagesPlayed = 0;
    double startX = 0;
    double furthestX = 0;
    int heldRightFrames = 0;
    // The play screen's hint as this device's player should read it, line by line: the keys, and the pad's names
    // under them when a pad plays.
    std::vector<std::string> expectedHint = {"A / S", "(LB / RB)", "選択", "C", "(B)", "進化"};
    bool hintSeen = false;
};

DeviceRun* ActiveRun = nullptr;

void Hold(int buttons) {
    if (ActiveRun->pad != nullptr) {
        const std::pair<int, SDL_GameControllerButton> padButtons[] = {
            {Attack, SDL_CONTROLLER_BUTTON_A},     {Up, SDL_CONTROLLER_BUTTON_DPAD_UP},
            {Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, {Pause, SDL_CONTROLLER_BUTTON_START},
            {Back, SDL_CONTROLLER_BUTTON_BACK},
        };
        for (const auto& [bit, button] : padButtons) {
            SDL_JoystickSetVirtualButton(ActiveRun->pad, button, (buttons & bit) != 0);
        }
        return;
    }
    const std::pair<int, int> keys[] = {{Attack, 'Z'}, {Up, VK_UP}, {Right, VK_RIGHT}, {Pause, 'P'}, {Back, VK_ESCAPE}};
    uint8_t state[KeyboardStateSize] = {};
    for (const auto& [bit, key] : keys) {
        if ((buttons & bit) != 0) state[key] = KeyDownBit;
    }
    UseScriptedKeyboard(state);
}

void Note(const std::string& screen) {
    if (ActiveRun->screens.empty() || ActiveRun->screens.back() != screen) ActiveRun->screens.push_back(screen);
}

bool Seen(const std::string& screen) {
    return std::find(ActiveRun->screens.begin(), ActiveRun->screens.end(), screen) != ActiveRun->screens.end();
}

int GamesStarted() { return static_cast<int>(std::count(ActiveRun->screens.begin(), ActiveRun->screens.end(), "stage")); }

// The first game is paused and given up, the second lost, the third won with weak bosses brought in at once.
int PlayStage(GameActScene* play, bool tap) {
    if (GamesStarted() == 1) return tap ? Pause : 0;
    if (GamesStarted() == 2) {
        play->player->hp = 0;
        return 0;
    }
    if (play->stageCleared) return tap ? Attack : 0;
    if (ActiveRun->heldRightFrames < 20) {
        // Right moves the penguins before the first fight.
        if (ActiveRun->heldRightFrames == 0) ActiveRun->startX = play->player->x;
        ActiveRun->furthestX = std::max(ActiveRun->furthestX, play->player->x);
        ++ActiveRun->heldRightFrames;
        return Right;
    }
    if (play->bossFight) return Attack;
    // Each stage's bosses come at once, weak, right above the penguins: the attack beats them.
    ++ActiveRun->stagesPlayed;
    play->rightBoss = new Boss(BossKindQueenFish, SideRight, BossPictures{});
    play->leftBoss = new Boss(BossKindQueenFish, SideLeft, BossPictures{});
    for (Boss* boss : {play->rightBoss, play->leftBoss}) boss->hp = 1;
    play->rightBoss->x = play->player->x - 48;
    play->leftBoss->x = play->player->leftX - 48;
    play->rightBoss->y = play->leftBoss->y = play->player->y - 70;
    play->bossFight = true;
    return 0;
}

// What the player does on each screen; every other frame lets go of every button pressed once, so each press
// is a new one.
int NextButtons() {
    const bool tap = ActiveRun->presents % 2 == 0;
    // The scene the player looks at: a game host's child (a title after a game stays hosted, and a game started
    // from it is hosted again), or the loop's own scene.
    Scenes* shown = CurrentScene;
    while (auto* host = dynamic_cast<GameScene*>(shown)) {
        if (host->Paused()) {
            Note("pause");
            return tap ? Back : 0;
        }
        shown = host->childScene;
    }
    if (auto* title = dynamic_cast<TitleScene*>(shown)) {
        Note("title");
        // Start until the ranking was seen; then up to Exit and out.
        if (!Seen("ranking")) return tap ? Attack : 0;
        const bool onExit = title->cursor == TitleItemCount - 1;
        return tap ? (onExit ? Attack : Up) : 0;
    }
    if (auto* play = dynamic_cast<GameActScene*>(shown)) {
        Note("stage");
        return PlayStage(play, tap);
    }
    if (dynamic_cast<GameOverScene*>(shown) != nullptr) {
        Note("game over");
        return tap ? Back : 0;
    }
    if (dynamic_cast<ResultScene*>(shown) != nullptr) {
        Note("results");
        return tap ? Attack : 0;
    }
    if (auto* rank = dynamic_cast<RankScene*>(shown)) {
        if (!rank->InNameEntry()) {
            Note("ranking");
            return tap ? Back : 0;
        }
        Note("name entry");
        // Z for the first letter, then save.
        if (!tap) return 0;
        return rank->letters[0] == 'A' ? Up : Attack;
    }
    // Between the title's Exit and the end of the loop nothing is shown.
    if (shown != nullptr) Note("other");
    return 0;
}

int PresentAndPlay() {
    GfxPresent();
    std::vector<std::string> lines;
    for (const DrawnText& text : TextDrawRecorder::Drawn()) lines.push_back(text.text);
    const std::vector<std::string>& hint = ActiveRun->expectedHint;
    ActiveRun->hintSeen = ActiveRun->hintSeen || std::search(lines.begin(), lines.end(), hint.begin(), hint.end()) !=
                                                     lines.end();
    TextDrawRecorder::Drawn().clear();
    if (++ActiveRun->presents >= PresentLimit) PostQuitMessage(0);
    Hold(NextButtons());
    return 0;
}

void PlayAndCheck(DeviceRun& run, TempFolder& folder) {
    ActiveRun = &run;
    {
        const TextDrawRecorder texts;
        RunAppScripted(PresentAndPlay);
    }
    ActiveRun = nullptr;
    EXPECT_EQ(CurrentScene, nullptr) << "the title's Exit ends the game";
    EXPECT_LT(run.presents, PresentLimit);
    EXPECT_EQ(run.screens, (std::vector<std::string>{"title", "stage", "pause", "title", "stage", "game over", "title",
                                                     "stage", "results", "name entry", "ranking", "title"}));
    EXPECT_EQ(run.stagesPlayed, 3);
    EXPECT_GT(run.furthestX, run.startX);
    EXPECT_TRUE(run.hintSeen) << testing::PrintToString(run.expectedHint);
    EXPECT_EQ(folder.ReadFile(UserFile(RankingName)).substr(0, 4), "ZAA ");
}

TEST(OneDeviceGames, WithThePadAlone) {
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
    DeviceRun run;
    run.pad = SDL_JoystickOpen(device);
    ASSERT_NE(run.pad, nullptr) << SDL_GetError();
    PlayAndCheck(run, folder);
    SDL_JoystickClose(run.pad);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
}

TEST(OneDeviceGames, WithTheKeyboardAlone) {
    TempFolder folder;
    DeviceRun run;
    run.expectedHint = {"A / S", "選択", "C", "進化"};
    PlayAndCheck(run, folder);
}

}  // namespace
