// A replay made into a video as --video makes it: the committed whole game (tests/replays/full.flr, 16,847 frames,
// 4 min 41 s) played headless and written to a .webm (and an .mp4), frames a second and the real-time factor as
// counters. The goal for .webm on two cores is four times real time, and never under two.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/options.h"
#include "os/paths.h"
#include "replay/replay_playback.h"
#include "replay/video_export.h"
#include "scene_services/game_constants.h"

namespace {

// A folder of our own for the video and the per-user files, removed with the run.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floeward-video-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a folder for the video");
        path_ = pattern;
        setenv("XDG_DATA_HOME", path_.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void BM_WholeGameVideo(benchmark::State& state, const char* extension) {
    ScratchFolder folder;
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
        job.path = (folder.Path() / (std::string("full") + extension)).string();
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
