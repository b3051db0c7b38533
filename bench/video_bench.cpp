// A replay made into a video as --video makes it: the committed whole game (tests/replays/full.flr, 16,847 frames,
// 4 min 41 s) played headless and written to a .webm (and an .mp4), frames a second and the real-time factor as
// counters. The goal for .webm on two cores is four times real time, and never under two.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/options.h"
#include "bench/game_files.h"
#include "replay/replay_file.h"
#include "video/video_export.h"
#include "scene_services/game_constants.h"

namespace {

void BM_WholeGameVideo(benchmark::State& state, const char* extension) {
    GameFiles folder;
    const std::string replayPath = std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/full.flr";
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Replay replay;
        const std::string why = ReadReplay(replayPath, replay);
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        VideoJob job;
        job.path = (folder.Folder() / (std::string("full") + extension)).string();
        state.ResumeTiming();
        const VideoReport report = ExportVideo(Options{}, std::move(replay), job);
        if (report.outcome != VideoOutcome::Written) {
            state.SkipWithError(report.problem.c_str());
            break;
        }
        frames += report.frames;
        state.PauseTiming();
        std::filesystem::remove(job.path);
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(frames / FrameRate, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_WholeGameVideo, webm, ".webm")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_WholeGameVideo, mp4, ".mp4")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
