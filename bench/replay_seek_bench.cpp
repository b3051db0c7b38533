// Seeking in a watched replay: the committed whole game (tests/replays/full.flr) taken to the start of stage 3 by
// playing it headless, as the viewer does when the player presses 3. From a viewer just opened (stage 3's first
// frame not known yet: the run is played until stage 3 shows) and from one that has seen it (the run played again
// from its start up to that frame). The goal, on this two-core machine when idle, is under half a second, the
// frames it takes to show included (a slice of the way each: about ten).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/game_files.h"
#include "kit/kit.h"
#include "replay/replay_file.h"
#include "replay_screens/replay_viewer.h"
#include "scene_services/input.h"

namespace {

constexpr int SoughtStage = 3;

// A viewer of the whole game, opened (its first frame played) in a started headless kit.
std::unique_ptr<ReplayViewerScene> OpenedViewer(benchmark::State& state) {
    Replay replay;
    const std::string why = ReadReplay(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/full.flr", replay);
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    auto viewer = std::make_unique<ReplayViewerScene>(std::move(replay), [] { return nullptr; });
    viewer->update(nullptr);
    return viewer;
}

// The seek as the viewer makes it, a slice each update (and so each shown frame, whose drawing is left out here).
bool SeekThere(ReplayViewerScene& viewer) {
    if (!viewer.SeekToStage(SoughtStage)) return false;
    while (viewer.Seeking()) viewer.update(nullptr);
    return true;
}

void BM_SeekToStage3(benchmark::State& state, bool stageSeenBefore) {
    GameFiles folder;
    KitInit();
    uint32_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ReplayViewerScene> viewer = OpenedViewer(state);
        if (!viewer) break;
        if (stageSeenBefore) {
            // Stage 3 seen, and a frame past its start: going back there plays the run from its start.
            SeekThere(*viewer);
            viewer->update(nullptr);
        }
        state.ResumeTiming();
        if (!SeekThere(*viewer)) {
            state.SkipWithError("the whole game did not reach stage 3");
            break;
        }
        frames = viewer->Frame();
        state.PauseTiming();
        viewer.reset();
        state.ResumeTiming();
    }
    KitEnd();
    state.counters["frames"] = frames;
}

BENCHMARK_CAPTURE(BM_SeekToStage3, first_time, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SeekToStage3, seen_before, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
