// floeward_preview <screen> [options]: the game as it runs, started on one chosen screen instead of the title, for
// looking at a screen without playing up to it. Run it from the repository root, like the game.

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/app.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/game_over_scene.h"
#include "menus/menu_rows.h"
#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "menus/title_scene.h"
#include "scene_services/scene_makers.h"

namespace {

// Sample stage times in frames (75.00 s, 87.16 s, 101.83 s) and the character value of form 11.
constexpr int SampleStageFrames[ResultStageCount] = {4500, 5230, 6110};
constexpr int SampleTotalFrames = SampleStageFrames[0] + SampleStageFrames[1] + SampleStageFrames[2];
constexpr int SampleCharacterValue = 4;

// The title sets the default font to the menus' size and the action scene's texts rely on it; a preview that
// skips the title sets it itself.
Scenes* MakeGame(int stage) {
    TxtSetSize(MenuFontSize);
    return new GameScene(stage);
}

struct Screen {
    const char* name;
    FirstSceneMaker make;
    const char* shows;
};

// The screens that follow a game run as the children of a GameScene, as they do after play.
const Screen Screens[] = {
    {"title", MakeTitleScene, "the title menu"},
    {"practice", MakePracticeScene, "the practice menu, as the title opens it"},
    {"stage0", [] { return MakeGame(0); }, "the practice stage, gauge full"},
    {"stage1", [] { return MakeGame(1); }, "stage 1"},
    {"stage2", [] { return MakeGame(2); }, "stage 2"},
    {"stage3", [] { return MakeGame(3); }, "stage 3"},
    {"gameover", []() -> Scenes* { return new GameScene(new GameOverScene()); }, "the game-over screen"},
    {"result",
     []() -> Scenes* {
         return new GameScene(new ResultScene(SampleStageFrames[0], SampleStageFrames[1], SampleStageFrames[2],
                                              SampleCharacterValue));
     },
     "the results of a sample game"},
    {"rank", []() -> Scenes* { return new RankScene(); }, "the ranking table, as the title opens it"},
    {"rank-entry", []() -> Scenes* { return new GameScene(new RankScene(SampleTotalFrames, SampleCharacterValue)); },
     "name entry for the sample game's total"},
};

void PrintUsage() {
    std::fprintf(stderr, "usage: floeward_preview <screen> [options], run from the repository root; screens:\n");
    for (const Screen& screen : Screens) std::fprintf(stderr, "  %-11s %s\n", screen.name, screen.shows);
}

}  // namespace

// The game's own options may follow the screen's name (--scale 2, --fullscreen).
int main(int argc, char** argv) {
    if (argc >= 2) {
        for (const Screen& screen : Screens) {
            if (std::strcmp(argv[1], screen.name) != 0) continue;
            Options options;
            const int early = ParseOptions(argc - 1, argv + 1, options, stdout, stderr);
            if (early != RunTheGame) return early;
            options.seed = static_cast<uint32_t>(std::time(nullptr));
            RunApp(options, screen.make);
            return 0;
        }
    }
    PrintUsage();
    return 2;
}
