// Every scene switch of a game as the frame loop makes it: the new scene's constructor (inside the leaving
// scene's update), the leaving scene's last draw and present, its deletion, then the new scene's first frame.
// The game's own pictures, sounds and data; a headless kit, so presenting is drawing into the back buffer.
// Each switch is measured twice in the same run: /0 the old way (every picture and sound decoded at each load,
// music decoded whole), /1 as the game runs now (pictures and effects kept decoded, music streamed). The first
// iteration of /1 fills the caches, so its mean is the switch once the pictures are cached.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "gameplay/stage_data.h"
#include "kit/kit.h"
#include "kit/picture_cache.h"
#include "kit/sound_stream.h"
#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "menus/title_scene.h"
#include "os/paths.h"

namespace {

// Sample stage times in frames and a character value, as a finished game hands to the results.
constexpr int SampleStageFrames[3] = {4500, 5230, 6110};
constexpr int SampleTotalFrames = 4500 + 5230 + 6110;
constexpr int SampleCharacterValue = 4;

// The game files of the checkout, per-user files (the ranking a name entry writes) in a folder of our own, and
// a started headless kit, for the whole run.
class GameFiles {
public:
    GameFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floeward-switch-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a folder for per-user files");
        folder_ = pattern;
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
        if (KitInit() != 0) throw std::runtime_error("the kit did not start");
        TxtSetSize(32);
    }
    ~GameFiles() {
        KitEnd();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

// The benchmark's argument: 0 the old way of loading, 1 the cache and streams.
void UseGameFiles(const benchmark::State& state) {
    static const GameFiles files;
    const bool now = state.range(0) != 0;
    SetPictureCacheEnabled(now);
    SetStreamingThreshold(now ? StreamedSoundMinFrames : -1);
    KeepDecodedSounds(now);
}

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
    UseGameFiles(state);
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
BENCHMARK(BM_SwitchTitleToStage1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SwitchStage1ToTitle(benchmark::State& state) { MeasureSwitch(state, NewGame, NewTitle); }
BENCHMARK(BM_SwitchStage1ToTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The action scene stays; the confirm after the clear starts the next stage in it, the music from the top.
void BM_SwitchStageClearToNextStage(benchmark::State& state) {
    UseGameFiles(state);
    auto* game = new GameActScene(FirstStage);
    RunFirstFrame(game);
    for (auto _ : state) {
        state.PauseTiming();
        SndStop(game->stageMusic);  // as beating the bosses does
        state.ResumeTiming();
        game->StartStage(FirstStage + 1);
        RunFirstFrame(game);
    }
    delete game;
}
BENCHMARK(BM_SwitchStageClearToNextStage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SwitchLastStageToResults(benchmark::State& state) {
    MeasureSwitch(state, [] { return new GameScene(RecordedStageCount); },
                  [] {
                      return new ResultScene(SampleStageFrames[0], SampleStageFrames[1], SampleStageFrames[2],
                                             SampleCharacterValue);
                  });
}
BENCHMARK(BM_SwitchLastStageToResults)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SwitchResultsToRanking(benchmark::State& state) {
    MeasureSwitch(state,
                  [] {
                      return new ResultScene(SampleStageFrames[0], SampleStageFrames[1], SampleStageFrames[2],
                                             SampleCharacterValue);
                  },
                  [] { return new RankScene(SampleTotalFrames, SampleCharacterValue); });
}
BENCHMARK(BM_SwitchResultsToRanking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SwitchRankingToTitle(benchmark::State& state) {
    MeasureSwitch(state, [] { return new RankScene(); }, NewTitle);
}
BENCHMARK(BM_SwitchRankingToTitle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
