// A replay made into a video as --video makes it: the committed whole game (tests/replays/full.flr, 16,847 frames,
// 4 min 41 s) played headless and written to a .webm and an .mp4, frames a second and the real-time factor as
// counters, and then, untimed, what the file is worth: its size and how close its frames are to the game's own.
// The goals on two cores (taskset -c 0,1): at least three times real time, at most 60 MB, and every frame at
// least 40 dB PSNR against the game's, so the lowest frame is counted, not the mean.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "app/options.h"
#include "bench/game_files.h"
#include "kit/kit.h"
#include "replay/replay_file.h"
#include "replay_run/replay_playback.h"
#include "video/video_export.h"
#include "scene_services/game_constants.h"

namespace {

constexpr double GoalDecibels = 40.0;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A video file's pictures one after another, decoded as a player decodes them.
class PictureReader {
public:
    explicit PictureReader(const std::string& path) {
        if (avformat_open_input(&container_, path.c_str(), nullptr, nullptr) < 0) return;
        avformat_find_stream_info(container_, nullptr);
        stream_ = av_find_best_stream(container_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0) return;
        const AVCodecParameters* parameters = container_->streams[stream_]->codecpar;
        decoder_ = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
        avcodec_parameters_to_context(decoder_, parameters);
        decoder_->thread_count = 1;
        if (avcodec_open2(decoder_, decoder_->codec, nullptr) < 0) avcodec_free_context(&decoder_);
    }
    ~PictureReader() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&container_);
    }
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // The next picture, or null at the end.
    const AVFrame* Next() {
        if (decoder_ == nullptr) return nullptr;
        for (;;) {
            if (avcodec_receive_frame(decoder_, frame_) == 0) return frame_;
            if (ended_) return nullptr;
            if (av_read_frame(container_, packet_) < 0) {
                ended_ = true;
                avcodec_send_packet(decoder_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
            av_packet_unref(packet_);
        }
    }

private:
    AVFormatContext* container_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = av_packet_alloc();
    AVFrame* frame_ = av_frame_alloc();
    int stream_ = -1;
    bool ended_ = false;
};

// One channel back from BT.601's limited range, as exactly as a player's shader does it.
uint8_t Channel(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// PSNR over the three colour channels of the game's frame and a 4:4:4 picture of its size, in dB.
double FramePsnr(const uint32_t* pixels, int pitch, const AVFrame* picture) {
    double squares = 0.0;
    for (int y = 0; y < KitScreenHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            static_cast<size_t>(y) * pitch);
        const uint8_t* luma = picture->data[0] + static_cast<ptrdiff_t>(y) * picture->linesize[0];
        const uint8_t* blue = picture->data[1] + static_cast<ptrdiff_t>(y) * picture->linesize[1];
        const uint8_t* red = picture->data[2] + static_cast<ptrdiff_t>(y) * picture->linesize[2];
        for (int x = 0; x < KitScreenWidth; ++x) {
            const double l = (luma[x] - 16) * (255.0 / 219.0);
            const double cb = (blue[x] - 128) * (255.0 / 224.0);
            const double cr = (red[x] - 128) * (255.0 / 224.0);
            const uint8_t decoded[] = {Channel(l + 1.402 * cr), Channel(l - 0.344136 * cb - 0.714136 * cr),
                                       Channel(l + 1.772 * cb)};
            const int original[] = {static_cast<int>(row[x] >> 16 & 0xFF), static_cast<int>(row[x] >> 8 & 0xFF),
                                    static_cast<int>(row[x] & 0xFF)};
            for (int channel = 0; channel < 3; ++channel) {
                const double difference = original[channel] - decoded[channel];
                squares += difference * difference;
            }
        }
    }
    const double mean = squares / (3.0 * KitScreenWidth * KitScreenHeight);
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

struct Quality {
    double lowest = std::numeric_limits<double>::infinity();
    double sum = 0.0;
    int frames = 0;
    int underGoal = 0;
    bool matched = true;  // as many pictures as the game presented frames, each of the frame's size
};

// The replay played again headless, each presented frame against the video's picture of it.
Quality MeasureQuality(const std::string& replayPath, const std::string& videoPath) {
    static PictureReader* reader = nullptr;
    static Quality* quality = nullptr;
    PictureReader pictures(videoPath);
    Quality measured;
    reader = &pictures;
    quality = &measured;
    Replay replay;
    ReadReplay(replayPath, replay);
    Options options;
    options.check = true;
    RunReplay(options, std::move(replay), false, [] {
        GfxPresent();
        int pitch = 0;
        const uint32_t* pixels = GfxReadBackBuffer(&pitch);
        const AVFrame* picture = reader->Next();
        if (picture == nullptr || pixels == nullptr || picture->format != AV_PIX_FMT_YUV444P ||
            picture->width != KitScreenWidth || picture->height != KitScreenHeight) {
            quality->matched = false;
            return 0;
        }
        const double psnr = FramePsnr(pixels, pitch, picture);
        quality->lowest = std::min(quality->lowest, psnr);
        quality->sum += psnr;
        ++quality->frames;
        if (psnr < GoalDecibels) ++quality->underGoal;
        return 0;
    });
    if (pictures.Next() != nullptr) measured.matched = false;
    return measured;
}

void BM_WholeGameVideo(benchmark::State& state, const char* extension) {
    GameFiles folder;
    const std::string replayPath = std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/full.flr";
    const std::string videoPath = (folder.Folder() / (std::string("full") + extension)).string();
    double frames = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Replay replay;
        const std::string why = ReadReplay(replayPath, replay);
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
        VideoJob job;
        job.path = videoPath;
        const double cpuBefore = ProcessCpuSeconds();
        state.ResumeTiming();
        const VideoReport report = ExportVideo(Options{}, std::move(replay), job);
        cpuSeconds += ProcessCpuSeconds() - cpuBefore;
        if (report.outcome != VideoOutcome::Written) {
            state.SkipWithError(report.problem.c_str());
            break;
        }
        frames += report.frames;
    }
    state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(frames / FrameRate, benchmark::Counter::kIsRate);
    // The processor time the export took, all threads: on a busy machine the wall clock also counts the time
    // others held the two cores, and this is what two cores of its own would need at least.
    state.counters["cpu_s"] = cpuSeconds;
    if (!std::filesystem::exists(videoPath)) return;
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(videoPath)) / 1e6;
    const Quality quality = MeasureQuality(replayPath, videoPath);
    if (!quality.matched) {
        state.SkipWithError("the video's pictures do not match the game's frames one for one");
        return;
    }
    state.counters["lowest_dB"] = quality.lowest;
    state.counters["mean_dB"] = quality.sum / std::max(quality.frames, 1);
    state.counters["frames_under_40dB"] = quality.underGoal;
}

BENCHMARK_CAPTURE(BM_WholeGameVideo, webm, ".webm")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_WholeGameVideo, mp4, ".mp4")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
