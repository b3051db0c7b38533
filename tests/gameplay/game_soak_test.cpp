// Whole games again and again through RunApp, with the game's own data and sounds: the title, every stage,
// game over, the results, the name entry and the ranking. Under the sanitizers this is the run that finds a
// stray pointer or an overflow that only a long session reaches; in any build it shows that memory stays flat
// from game to game.
//
// FLOEWARD_SOAK_FRAMES sets the length (default 50,000 frames); FLOEWARD_SOAK_REPORT names a file that gets
// one line per finished game: frames so far, seconds so far and resident memory.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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
#include "tests/gameplay/hosted_scenes.h"
#include "tests/support/scripted_app.h"
#include "tests/support/temp_folder.h"
#include "units/boss.h"
#include "units/player.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

namespace {

constexpr int DefaultSoakFrames = 50000;
// Frames of each stage played by its own script before its bosses are called in.
constexpr int ScriptFramesPerStage = 600;

struct SoakRun {
    int frameLimit = DefaultSoakFrames;
    int presents = 0;
    int gamesStarted = 0;
    int gamesWon = 0;
    int gamesLost = 0;
    int stagesPlayed = 0;
    int stageFrames = 0;  // frames of the current stage
    bool inGame = false;  // from the first stage to the next title
    bool gameCounted = false;
    bool lastGameWon = false;
    // Resident memory after the first lost and the first won game that end once two games have been played (by
    // then every screen has run once and the allocator holds what a session needs at its peak), and after the
    // last of each. Lost and won games are compared apart: the screens a game ends on leave different pictures
    // in the bounded caches (after a win, the results' and the ranking's), about 3 MB apart.
    long firstResident[2] = {};
    long lastResident[2] = {};
    std::chrono::steady_clock::time_point start;
    std::FILE* report = nullptr;
};

SoakRun* ActiveRun = nullptr;

// What the session holds: the allocator first gives back the free memory it keeps at hand, which otherwise
// swings by tens of megabytes with the order of the last frees.
long ResidentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Back on the title after a game: the memory the session holds between games.
void GameEnded() {
    SoakRun& run = *ActiveRun;
    run.inGame = false;
    const long resident = ResidentBytes();
    const int kind = run.lastGameWon ? 1 : 0;
    if (run.gamesWon + run.gamesLost >= 2 && run.firstResident[kind] == 0) run.firstResident[kind] = resident;
    run.lastResident[kind] = resident;
    if (run.report != nullptr) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
        std::fprintf(run.report, "game %d frames %d seconds %.1f resident %ld\n", run.gamesWon + run.gamesLost,
                     run.presents, seconds, resident);
        std::fflush(run.report);
    }
}

// Even games are won: the penguins cannot be touched, and after its script has run a while each stage's
// bosses come in weak, right above them. Odd games are lost once the first stage's script has run a while.
void PlayStage(GameActScene& play, bool tap) {
    SoakRun& run = *ActiveRun;
    if (!run.inGame) {
        run.inGame = true;
        run.gameCounted = false;
        ++run.gamesStarted;
        run.stageFrames = 0;
    }
    const bool winning = run.gamesStarted % 2 == 1;
    if (play.stageCleared) {
        run.stageFrames = 0;
        SetKeys(tap ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
        return;
    }
    if (run.stageFrames++ == 0) ++run.stagesPlayed;
    if (winning) play.player->invincibleTimer = 2;
    if (run.stageFrames == ScriptFramesPerStage) {
        if (!winning) {
            while (!play.gameOver) play.Miss();
        } else if (!play.bossFight) {
            DeleteAndClear(play.rightBoss);
            DeleteAndClear(play.leftBoss);
            play.rightBoss = new Boss(BossKindQueenFish, SideRight, BossPictures{});
            play.leftBoss = new Boss(BossKindQueenFish, SideLeft, BossPictures{});
            for (Boss* boss : {play.rightBoss, play.leftBoss}) boss->hp = 1;
            play.rightBoss->x = play.player->x - 48;
            play.leftBoss->x = play.player->leftX - 48;
            play.rightBoss->y = play.leftBoss->y = play.player->y - 70;
            play.bossFight = true;
        }
    }
    // Steering by a fixed pattern, attacking all the time.
    static const int directions[][2] = {{VK_RIGHT, VK_UP}, {VK_LEFT, VK_DOWN}, {VK_UP, 0}, {VK_RIGHT, VK_DOWN}};
    const auto& keys = directions[(run.stageFrames / 37) % 4];
    SetKeys({keys[0], keys[1], 'Z'});
}

void PlayNextFrame() {
    SoakRun& run = *ActiveRun;
    Scenes* shown = Shown();
    const bool tap = run.presents % 2 == 0;
    if (dynamic_cast<TitleScene*>(shown) != nullptr) {
        if (run.inGame) GameEnded();
        const bool start = tap && run.presents < run.frameLimit;
        SetKeys(start ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
    } else if (auto* play = dynamic_cast<GameActScene*>(shown)) {
        PlayStage(*play, tap);
    } else {
        // Game over, results, name entry and ranking all go on with Z.
        const bool lost = dynamic_cast<GameOverScene*>(shown) != nullptr;
        const bool won = dynamic_cast<ResultScene*>(shown) != nullptr;
        if ((lost || won) && run.inGame && !run.gameCounted) {
            run.gameCounted = true;
            ++(lost ? run.gamesLost : run.gamesWon);
            run.lastGameWon = won;
        }
        SetKeys(tap ? std::initializer_list<int>{'Z'} : std::initializer_list<int>{});
    }
}

int PresentAndPlay() {
    GfxPresent();
    // The silent driver takes no sound: a frame's worth is taken here, as a sound card would, so sounds end
    // and are let go as in play.
    static int16_t heard[2 * SndMixRate / 60];
    SndPullSamples(heard, SndMixRate / 60);
    // Ends on the first title after the limit, so the last game is whole.
    if (++ActiveRun->presents >= ActiveRun->frameLimit && !ActiveRun->inGame &&
        dynamic_cast<TitleScene*>(Shown()) != nullptr) {
        PostQuitMessage(0);
    }
    PlayNextFrame();
    return 0;
}

TEST(GameSoak, GamesWonAndLostAgainAndAgainKeepMemoryFlat) {
    TempFolder folder;
    folder.CopyFromSource("data");
    folder.CopyFromSource("img");
    folder.CopyFromSource("sound");
    SoakRun run;
    if (const char* frames = std::getenv("FLOEWARD_SOAK_FRAMES")) run.frameLimit = std::atoi(frames);
    if (const char* report = std::getenv("FLOEWARD_SOAK_REPORT")) run.report = std::fopen(report, "w");
    run.start = std::chrono::steady_clock::now();
    ActiveRun = &run;
    RunAppScripted(PresentAndPlay);
    ActiveRun = nullptr;
    if (run.report != nullptr) std::fclose(run.report);

    EXPECT_EQ(CurrentScene, nullptr);
    EXPECT_GE(run.gamesWon, 1);
    EXPECT_GE(run.gamesLost, 1);
    EXPECT_EQ(run.gamesWon + run.gamesLost, run.gamesStarted);
    EXPECT_EQ(run.stagesPlayed, 3 * run.gamesWon + run.gamesLost);
    std::printf("soak: %d frames, %d games won, %d lost; resident bytes after a lost game %ld first, %ld last; "
                "after a won game %ld first, %ld last\n",
                run.presents, run.gamesWon, run.gamesLost, run.firstResident[0], run.lastResident[0],
                run.firstResident[1], run.lastResident[1]);
    // The sanitizer's allocator keeps freed memory in quarantine, so only a plain build measures growth.
    if (!UnderAddressSanitizer && run.gamesWon + run.gamesLost >= 4) {
        for (const int kind : {0, 1}) {
            SCOPED_TRACE(kind == 1 ? "won games" : "lost games");
            EXPECT_LE(run.lastResident[kind] - run.firstResident[kind], 2 * 1024 * 1024);
        }
    }
}

}  // namespace
