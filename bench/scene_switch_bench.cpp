// Every scene switch of a game as the frame loop makes it: the new scene's constructor (inside the leaving
// scene's update), the leaving scene's last draw and present, its deletion, then the new scene's first frame.
// The game's own pictures, sounds and data, loaded as the game loads them: pictures and sound effects decoded once and
// kept for their next load, music streamed from its file. A headless kit, so presenting is drawing into the back
// buffer. An untimed switch before the timed ones fills the kept pictures and effects, so each mean is the switch as
// the game makes it once the screens have been shown.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/game_files.h"
#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "gameplay/stage_data.h"
#include "kit/kit.h"
#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "menus/title_scene.h"
#include "os/paths.h"

namespace {

// Sample stage times in frames and a character value, as a finished game hands to the results.
constexpr int SampleStageFrames[3] = {4500, 5230, 6110};
constexpr int SampleTotalFrames = 4500 + 5230 + 6110;
constexpr int SampleCharacterValue = 4;

// A started headless kit over the game files, for one run of a benchmark. The kit ends with the run, while
// everything it keeps still stands (at exit the kit's own stores may already be gone).
class HeadlessKit {
public:
    HeadlessKit() {
        static const GameFiles files;
        if (KitInit() != 0) throw std::runtime_error("the kit did not start");
        TxtSetSize(32);
    }
    ~HeadlessKit() { KitEnd(); }
    HeadlessKit(const HeadlessKit&) = delete;
    HeadlessKit& operator=(const HeadlessKit&) = delete;
};

void RunFirstFrame(Scenes* scene) {
    scene->update(nullptr);
    scene->draw();
    GfxPresent();
}

// A scene that has shown its first frame, as the switch finds it.
template <typename Make>
Scenes* Shown(Make make) {
    Scenes* scene = make();
    RunFirstFrame(scene);
    return scene;
}

// The switch from `leaving` to what `make` constructs; the new scene is returned after its first frame.
template <typename Make>
Scenes* Switch(Scenes* leaving, Make make) {
    Scenes* next = make();
    leaving->draw();
    GfxPresent();
    delete leaving;
    RunFirstFrame(next);
    return next;
}

Scenes* NewTitle() { return new TitleScene(); }
Scenes* NewGame() { return new GameScene(FirstStage); }

template <typename MakeFrom, typename MakeTo>
void MeasureSwitch(benchmark::State& state, MakeFrom makeFrom, MakeTo makeTo) {
    const HeadlessKit kit;
    delete Switch(Shown(makeFrom), makeTo);
    for (auto _ : state) {
        state.PauseTiming();
        Scenes* from = Shown(makeFrom);
        state.ResumeTiming();
        Scenes* to = Switch(from, makeTo);
        state.PauseTiming();
        delete to;
        state.ResumeTiming();
    }
}

void BM_SwitchTitleToStage1(benchmark::State& state) { MeasureSwitch(state, NewTitle, NewGame); }
BENCHMARK(BM_SwitchTitleToStage1)->Unit(benchmark::kMillisecond);

void BM_SwitchStage1ToTitle(benchmark::State& state) { MeasureSwitch(state, NewGame, NewTitle); }
BENCHMARK(BM_SwitchStage1ToTitle)->Unit(benchmark::kMillisecond);

// The action scene stays; the confirm after the clear starts the next stage in it, the music from the top.
void BM_SwitchStageClearToNextStage(benchmark::State& state) {
    const HeadlessKit kit;
    auto* game = new GameActScene(FirstStage);
    RunFirstFrame(game);
    const auto startNextStage = [game] {
        game->StartStage(FirstStage + 1);
        RunFirstFrame(game);
    };
    SndStop(game->stageMusic);  // as beating the bosses does
    startNextStage();
    for (auto _ : state) {
        state.PauseTiming();
        SndStop(game->stageMusic);
        state.ResumeTiming();
        startNextStage();
    }
    delete game;
}
BENCHMARK(BM_SwitchStageClearToNextStage)->Unit(benchmark::kMillisecond);

void BM_SwitchLastStageToResults(benchmark::State& state) {
    MeasureSwitch(state, [] { return new GameScene(RecordedStageCount); },
                  [] {
                      return new ResultScene(SampleStageFrames[0], SampleStageFrames[1], SampleStageFrames[2],
                                             SampleCharacterValue);
                  });
}
BENCHMARK(BM_SwitchLastStageToResults)->Unit(benchmark::kMillisecond);

void BM_SwitchResultsToRanking(benchmark::State& state) {
    MeasureSwitch(state,
                  [] {
                      return new ResultScene(SampleStageFrames[0], SampleStageFrames[1], SampleStageFrames[2],
                                             SampleCharacterValue);
                  },
                  [] { return new RankScene(SampleTotalFrames, SampleCharacterValue); });
}
BENCHMARK(BM_SwitchResultsToRanking)->Unit(benchmark::kMillisecond);

void BM_SwitchRankingToTitle(benchmark::State& state) {
    MeasureSwitch(state, [] { return new RankScene(); }, NewTitle);
}
BENCHMARK(BM_SwitchRankingToTitle)->Unit(benchmark::kMillisecond);

}  // namespace
