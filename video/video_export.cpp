#include "video/video_export.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "replay/replay_file.h"
#include "replay_run/replay_playback.h"

namespace {

// The export under way; the frame loop's present reaches it through here.
struct Export {
    const VideoJob* job = nullptr;
    VideoEncoder encoder;
    std::vector<int16_t> sound = std::vector<int16_t>(2 * VideoSoundFramesPerFrame);
    std::string problem;
    uint32_t frames = 0;
    uint32_t total = 0;
    bool cancelled = false;
};
Export* Current = nullptr;

// --progress speaks every half second of video.
constexpr uint32_t ProgressEveryFrames = 30;

// As --check says it of a replay whose game never began.
constexpr const char* GameDidNotStart = "the game could not start";

// Takes the frame just drawn and the sound that goes with it. A failure or a cancel stops the replay at the next
// frame; the frames it still presents then go nowhere.
int PresentIntoVideo() {
    Export& out = *Current;
    if (!out.problem.empty() || out.cancelled) return -1;
    int pitch = 0;
    const uint32_t* pixels = GfxReadBackBuffer(&pitch);
    SndPullSamples(out.sound.data(), VideoSoundFramesPerFrame);
    out.problem = pixels == nullptr ? "the game drew nothing" : out.encoder.AddFrame(pixels, pitch, out.sound.data());
    if (out.problem.empty()) {
        ++out.frames;
        if (out.job->progress) out.job->progress(out.frames, out.total);
    }
    out.cancelled = out.job->cancel != nullptr && out.job->cancel->load();
    if (!out.problem.empty() || out.cancelled) StopPlayback();
    return out.problem.empty() ? 0 : -1;
}

// Ctrl+C or a polite kill while --video writes: the export is cancelled, so the half-made file goes too.
std::atomic<bool> Interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void NoteInterrupt(int) { Interrupted = true; }

}  // namespace

VideoReport ExportVideo(const Options& options, Replay&& replay, const VideoJob& job) {
    VideoReport report;
    Export out;
    out.job = &job;
    out.total = replay.outcome.frameCount;
    report.problem = out.encoder.Open(job.path, job.size);
    if (!report.problem.empty()) return report;
    // Headless, and the mixer advanced only by what the video takes.
    Options headless = options;
    headless.check = true;
    Current = &out;
    report.playback = RunReplay(headless, std::move(replay), false, PresentIntoVideo);
    Current = nullptr;
    report.frames = out.frames;
    if (out.cancelled) {
        report.outcome = VideoOutcome::Cancelled;
        report.problem = "cancelled";
        return report;
    }
    report.problem = out.problem;
    if (report.problem.empty() && out.frames == 0) report.problem = GameDidNotStart;
    if (report.problem.empty()) report.problem = out.encoder.Finish();
    if (report.problem.empty()) report.outcome = VideoOutcome::Written;
    return report;
}

int WriteReplayVideo(const Options& options) {
    Replay replay;
    try {
        const std::string why = ReadReplay(options.replayFile, replay);
        if (!why.empty()) return CannotPlayReplay(options.replayFile, why);
    } catch (const std::bad_alloc&) {
        return CannotPlayReplay(options.replayFile, "out of memory");
    }
    VideoJob job;
    job.path = options.videoFile;
    job.size = VideoSizeFor(options.scale);
    job.cancel = &Interrupted;
    if (options.progress) {
        job.progress = [](uint32_t done, uint32_t total) {
            if (done % ProgressEveryFrames != 0 && done != total) return;
            std::printf("%s %u %u\n", VideoProgressWord, done, total);
            std::fflush(stdout);
        };
    }
    Interrupted = false;
    const auto previousInterrupt = std::signal(SIGINT, NoteInterrupt);
    const auto previousTerminate = std::signal(SIGTERM, NoteInterrupt);
    const VideoReport report = ExportVideo(options, std::move(replay), job);
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
    if (report.problem == GameDidNotStart) return CannotPlayReplay(options.replayFile, GameDidNotStart);
    if (report.outcome != VideoOutcome::Written) {
        std::fprintf(stderr, "floeward: cannot write %s: %s\n", job.path.c_str(), report.problem.c_str());
        return ReplayUnusable;
    }
    std::printf("%s\n", report.playback.lastLine.c_str());
    std::printf("video: %s, %u frames (%.2f s), %d x %d\n", job.path.c_str(), report.frames,
                report.frames / static_cast<double>(VideoFramesPerSecond), job.size.width, job.size.height);
    return report.playback.reproduced ? ReplayReproduces : ReplayDiverges;
}
