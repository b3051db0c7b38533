/*
 * Checks exported videos by decoding them again and comparing them with what went in. ExportVideo
 * turns a committed replay into a file, or VideoEncoder is fed frame by frame by hand; Decode then
 * reads the file through FFmpeg into a DecodedVideo. GameFrames plays the same replay a second
 * time to get the reference pictures, and Psnr measures how far the decoded ones are from them.
 * The fixture sets the game files folder around each of its tests and gives each a temporary
 * folder to write into. The remaining tests cover exports that stop early, refused command lines,
 * picture sizes and file endings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "app/options.h"
#include "kit/kit.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_command.h"
#include "replay_run/replay_playback.h"
#include "video/video_encoder.h"
#include "video/video_export.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_files.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The committed lost game: 1172 frames (19.53 s), the shortest whole game of tests/replays.
const std::string LostGame = std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/gameover.flr";
// Frame indexes count from 0, so the last one is 1171, while the progress callback counts finished
// frames and ends at 1172.
constexpr uint32_t LostGameFrames = 1172;

using Pixels = std::vector<uint32_t>;  // KitScreenWidth x KitScreenHeight, GfxColor's encoding

// What a video file holds, read back through FFmpeg as a player would read it.
struct DecodedVideo {
    // Taken from each decoded picture in turn, so the last one decides; 0 if no picture was
    // decoded.
    int width = 0;
    int height = 0;
    std::vector<double> frameTimes;          // seconds, in presentation order
    std::map<int, Pixels> sampled;           // frame index -> its pixels, for the frames asked for
    // Left and right values alternate, so size() / 2 is the number of moments in time.
    std::vector<int16_t> sound;              // stereo, 48 kHz
    double soundStart = 0.0;                 // seconds: when sound[0] plays
    double duration = 0.0;                   // the container's
};

// Converts one decoded sound frame. The converter is made from the first frame's layout, format
// and rate and reused for later ones, because a resampler carries state from one frame to the
// next. The caller starts it at nullptr and frees it.
std::vector<int16_t> ToStereo16(SwrContext*& converter, AVFrame* frame) {
    if (converter == nullptr) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_S16, SndMixRate, &frame->ch_layout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        swr_init(converter);
    }
    // Two values per sample, plus 64 spare values for samples the resampler held back: a frame of
    // 960 gets 1984 values, passed on as room for 992 per channel.
    std::vector<int16_t> out(2 * static_cast<size_t>(frame->nb_samples) + 64);
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    const int got = swr_convert(converter, &target, static_cast<int>(out.size() / 2),
                                const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    // swr_convert returns samples per channel, or a negative error. The unused tail has to go, or
    // it would count as silence in the sound's length; an error gives an empty result.
    out.resize(2 * static_cast<size_t>(std::max(got, 0)));
    return out;
}

// Keeps the frame's size and changes only the pixel format, to one 32-bit word per pixel, so that
// the result can be compared word by word with the game's pixels.
Pixels ToPixels(const AVFrame* frame) {
    // libswscale may write a little past the last pixel: the buffer has room for it, cut off afterwards.
    const size_t count = static_cast<size_t>(frame->width) * frame->height;
    // One extra row is the spare room: a 1000 x 800 picture gets 801000 pixels and is cut back to
    // 800000.
    Pixels pixels(count + static_cast<size_t>(frame->width));
    SwsContext* converter = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           frame->width, frame->height, AV_PIX_FMT_0RGB32, SWS_BICUBIC, nullptr,
                                           nullptr, nullptr);
    uint8_t* target[] = {reinterpret_cast<uint8_t*>(pixels.data())};
    // In bytes, not pixels: rows follow each other without padding.
    const int pitch[] = {frame->width * 4};
    sws_scale(converter, frame->data, frame->linesize, 0, frame->height, target, pitch);
    sws_freeContext(converter);
    pixels.resize(count);
    return pixels;
}

// Decodes every frame and all the sound of `path`; the pictures of `sample` are kept.
DecodedVideo Decode(const std::string& path, const std::set<int>& sample = {}) {
    DecodedVideo video;
    AVFormatContext* container = nullptr;
    // A file that does not open gives an empty DecodedVideo, which the callers catch by asserting
    // the number of frames.
    if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) < 0) return video;
    // Comes before the duration and the stream parameters are read, since probing the packets can
    // fill in what the header leaves out.
    avformat_find_stream_info(container, nullptr);
    video.duration = static_cast<double>(container->duration) / AV_TIME_BASE;
    // One decoder per stream, keyed by stream index, because picture and sound packets come
    // interleaved.
    std::map<int, AVCodecContext*> decoders;
    for (unsigned index = 0; index < container->nb_streams; ++index) {
        const AVCodecParameters* parameters = container->streams[index]->codecpar;
        AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
        avcodec_parameters_to_context(decoder, parameters);
        // The decoder needs the packets' time unit to move a timestamp on when it drops priming
        // samples at the start of the sound; soundStart depends on that.
        decoder->pkt_timebase = container->streams[index]->time_base;
        avcodec_open2(decoder, decoder->codec, nullptr);
        decoders[static_cast<int>(index)] = decoder;
    }
    SwrContext* converter = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame the decoder has ready. One packet may give none or several, and a negative
    // result means that it wants more input or has reached its end.
    const auto take = [&](int index, AVCodecContext* decoder) {
        const double unit = av_q2d(container->streams[index]->time_base);
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            // Timestamps count in the stream's own unit: 750 ticks of 1/1000 s are 0.75 s.
            const double time = static_cast<double>(frame->best_effort_timestamp) * unit;
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                video.width = frame->width;
                video.height = frame->height;
                // The number of times stored so far is this picture's index, so its time may be
                // added only after this check.
                if (sample.count(static_cast<int>(video.frameTimes.size())) != 0) {
                    video.sampled[static_cast<int>(video.frameTimes.size())] = ToPixels(frame);
                }
                video.frameTimes.push_back(time);
            } else {
                // The start belongs to the first frame that yields samples; if a conversion gives
                // nothing, the next frame sets it again.
                if (video.sound.empty()) video.soundStart = time;
                const std::vector<int16_t> samples = ToStereo16(converter, frame);
                video.sound.insert(video.sound.end(), samples.begin(), samples.end());
            }
        }
    };
    while (av_read_frame(container, packet) >= 0) {
        AVCodecContext* decoder = decoders[packet->stream_index];
        avcodec_send_packet(decoder, packet);
        take(packet->stream_index, decoder);
        av_packet_unref(packet);
    }
    for (auto& [index, decoder] : decoders) {
        // A null packet makes the decoder hand over the frames it still holds. Without it the last
        // pictures and sounds would be missing and the counts would fall short.
        avcodec_send_packet(decoder, nullptr);
        take(index, decoder);
        avcodec_free_context(&decoder);
    }
    swr_free(&converter);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&container);
    return video;
}

// Peak signal-to-noise ratio over the three colour channels, in dB.
double Psnr(const Pixels& a, const Pixels& b) {
    double squares = 0.0;
    for (size_t at = 0; at < a.size(); ++at) {
        // The three low bytes are the colours; the top byte is left out of the comparison.
        for (int shift : {0, 8, 16}) {
            const double difference = static_cast<double>((a[at] >> shift) & 0xFF) - ((b[at] >> shift) & 0xFF);
            squares += difference * difference;
        }
    }
    const double mean = squares / (3.0 * static_cast<double>(a.size()));
    // Equal pictures would divide by zero, so they count as 99 dB. The 40 dB asked for below
    // allows a mean square of 65025 / 10000, about 6.5, or some 2.5 levels of 255 per channel.
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// Reports a replay that cannot be read as a failure of the test but still returns, so the caller
// goes on.
Replay ReadCommitted(const std::string& path) {
    Replay replay;
    EXPECT_EQ(ReadReplay(path, replay), "");
    return replay;
}

// The frames the game presents at `frames` (counted from 0) in a plain run of the replay, as the window would
// show them.
std::map<int, Pixels> GameFrames(const std::string& path, const std::set<int>& frames) {
    // The callback below captures nothing and reaches its data through these statics. They point
    // at this call's own variables, so they are set anew each time and mean nothing once it has
    // returned; calls must not overlap.
    static std::map<int, Pixels>* grabbed = nullptr;
    static const std::set<int>* wanted = nullptr;
    static int presented = 0;
    std::map<int, Pixels> result;
    grabbed = &result;
    wanted = &frames;
    presented = 0;
    Options options;
    options.check = true;
    RunReplay(options, ReadCommitted(path), true, [] {
        GfxPresent();
        if (wanted->count(presented) != 0) {
            // Filled row by row from the top left, the same order as ToPixels, since Psnr pairs
            // pixels by position.
            Pixels& pixels = (*grabbed)[presented];
            for (int y = 0; y < KitScreenHeight; ++y) {
                for (int x = 0; x < KitScreenWidth; ++x) pixels.push_back(static_cast<uint32_t>(GfxGetPixel(x, y)));
            }
        }
        // Counted on after the check, so the first presented frame is 0.
        ++presented;
        return 0;
    });
    return result;
}

// Lists the folder's direct entries, subfolders included, without going into them.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
    return names;
}

class VideoExport : public ::testing::Test {
protected:
    void SetUp() override { UseGameFilesFolder(FLOEWARD_SOURCE_DIR); }
    void TearDown() override { UseGameFilesFolder(""); }

    // Only builds the path; a test creates the "out" folder itself.
    std::string Out(const std::string& name) const { return (folder.Path() / "out" / name).string(); }

    TempFolder folder;
};

// The lost game as a video of each kind, one test each so that a busy machine does not hold one past its time:
// every frame the game presented, for exactly the run's length, each one within 40 dB of the game's own frame,
// and the sound as long as the pictures.
class LostGameVideo : public VideoExport, public ::testing::WithParamInterface<const char*> {};

TEST_P(LostGameVideo, HoldsTheRunsFramesAndSound) {
    // The first and last frames, and the busiest ones of the run (the lowest PSNR among every 37th frame).
    const std::set<int> sampled = {0, 259, 407, 481, 1073, LostGameFrames - 1};
    const std::map<int, Pixels> game = GameFrames(LostGame, sampled);
    // Also proves that the plain run reached frame 1171, the last one sampled.
    ASSERT_EQ(game.size(), sampled.size());
    fs::create_directories(folder.Path() / "out");
    std::vector<uint32_t> progress;
    VideoJob job;
    job.path = Out(std::string("lost") + GetParam());
    job.progress = [&progress](uint32_t done, uint32_t total) {
        EXPECT_EQ(total, LostGameFrames);
        progress.push_back(done);
    };
    const VideoReport report = ExportVideo(Options{}, ReadCommitted(LostGame), job);
    ASSERT_EQ(report.outcome, VideoOutcome::Written) << report.problem;
    EXPECT_TRUE(report.playback.reproduced) << report.playback.lastLine;
    EXPECT_EQ(report.frames, LostGameFrames);
    // The callback has to come once per frame, not just end at the right number.
    ASSERT_EQ(progress.size(), LostGameFrames);
    EXPECT_EQ(progress.back(), LostGameFrames);

    const DecodedVideo video = Decode(job.path, sampled);
    EXPECT_EQ(video.width, KitScreenWidth);
    EXPECT_EQ(video.height, KitScreenHeight);
    ASSERT_EQ(video.frameTimes.size(), LostGameFrames);
    const double length = LostGameFrames / 60.0;
    // A frame's time is when it appears, so its own 1/60 s is added: 1171 / 60 + 1 / 60 = 19.533
    // s. The tolerance is shorter than a frame, so a single missing one shows.
    EXPECT_NEAR(video.frameTimes.back() + 1 / 60.0, length, 0.01);
    // Three frames of leeway, because sound is coded in blocks that need not end with the last
    // picture.
    EXPECT_NEAR(video.duration, length, 0.05);
    EXPECT_NEAR(static_cast<double>(video.sound.size() / 2) / SndMixRate, length, 0.05);
    for (const auto& [index, pixels] : game) {
        SCOPED_TRACE(index);
        // Stops here if the picture is missing, as at() below would throw.
        ASSERT_EQ(video.sampled.count(index), 1u);
        EXPECT_GE(Psnr(pixels, video.sampled.at(index)), 40.0);
    }
    // Nothing but the video is left beside it.
    EXPECT_EQ(FilesIn(folder.Path() / "out"), std::vector<std::string>{job.path});
}

// Test names may not hold a dot, so the name starts after it: ".webm" becomes "webm".
INSTANTIATE_TEST_SUITE_P(Kinds, LostGameVideo, ::testing::Values(".webm", ".mp4"),
                         [](const ::testing::TestParamInfo<const char*>& kind) { return std::string(kind.param + 1); });

// A sound started in a frame is heard within a frame of that frame's picture, in either kind of video: the kit's
// own mixer, headless, through the encoder as the export feeds it.
TEST_F(VideoExport, ASoundIsHeardWithTheFrameThatStartedIt) {
    // At 60 frames a second the sound starts 0.75 s into a video of 1.5 s.
    constexpr int StartFrame = 45;
    constexpr int Frames = 90;
    // A 1 kHz tone of 50 ms: silence in every frame before it.
    std::vector<int16_t> click;
    for (int at = 0; at < 2400; ++at) {
        // A period is 48 samples, so the tone passes the 2000 looked for below at its third sample
        // (about 3106) and the threshold adds no delay worth counting.
        const auto sample = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 1000 * at / SndMixRate));
        click.insert(click.end(), {sample, sample});
    }
    folder.WriteFile("click.wav", fixtures::StereoWav(click));
    fs::create_directories(folder.Path() / "out");
    for (const char* name : {"click.webm", "click.mp4"}) {
        SCOPED_TRACE(name);
        KitUseSound(0);
        ASSERT_EQ(KitInit(), 0);
        const int sound = SndLoad((folder.Path() / "click.wav").c_str(), 3, -1);
        ASSERT_GT(sound, 0);
        const VideoSize half = VideoSizeFor(0.5);
        std::string problem;
        {
            // The inner block destroys the encoder before the kit is closed and before the file is
            // decoded.
            VideoEncoder encoder;
            problem = encoder.Open(Out(name), half);
            std::vector<int16_t> samples(2 * VideoSoundFramesPerFrame);
            for (int frame = 0; frame < Frames && problem.empty(); ++frame) {
                // Started before this frame's samples are pulled, so the tone begins in the sound
                // handed over with this picture.
                if (frame == StartFrame) SndPlay(sound, SndPlayOnce, 1);
                GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(frame, 0, 0), 1);
                int pitch = 0;
                const uint32_t* pixels = GfxReadBackBuffer(&pitch);
                // Exactly one picture's worth of sound per picture keeps the two in step.
                SndPullSamples(samples.data(), VideoSoundFramesPerFrame);
                problem = encoder.AddFrame(pixels, pitch, samples.data());
            }
            if (problem.empty()) problem = encoder.Finish();
        }
        // Comes before the check of the problem, since a failed ASSERT_EQ leaves the test at once.
        KitEnd();
        ASSERT_EQ(problem, "");

        const DecodedVideo video = Decode(Out(name));
        EXPECT_EQ(video.width, 500);
        EXPECT_EQ(video.height, 400);
        ASSERT_EQ(video.frameTimes.size(), static_cast<size_t>(Frames));
        size_t onset = 0;
        while (onset < video.sound.size() && std::abs(video.sound[onset]) < 2000) ++onset;
        ASSERT_LT(onset, video.sound.size()) << "the click is not heard";
        // The onset indexes interleaved values: 72000 is sample 36000, or 0.75 s at 48 kHz, to
        // which the sound's own start is added.
        const double heard = video.soundStart + static_cast<double>(onset / 2) / SndMixRate;
        EXPECT_NEAR(heard, video.frameTimes[StartFrame], 1 / 60.0);
    }
}

// Whatever stops the video short, a cancel, a full disk, a folder that cannot take it, leaves no file behind,
// not even part of one.
TEST_F(VideoExport, AVideoNotWrittenToItsEndLeavesNoFile) {
    struct Case {
        const char* name;
        std::string path;
        const char* problem;
        bool cancel = false;
        rlim_t diskBytes = RLIM_INFINITY;
    };
    const fs::path out = folder.Path() / "out";
    // Puts a folder that is not empty where one of the videos should go; this also creates "out".
    fs::create_directories(out / "taken.webm" / "inside");
    // An ordinary file, used below as if it were the video's folder.
    folder.WriteFile("out/file", "");
    const Case cases[] = {
        {"cancelled", Out("cancelled.webm"), "cancelled", true},
        {"full disk", Out("full.webm"), "cannot write it", false, 200 * 1024},
        {"no such folder", Out("missing/video.webm"), "cannot create a file there"},
        {"a file for a folder", Out("file/video.webm"), "cannot create a file there"},
        {"a folder in its place", Out("taken.webm"), "a folder is there"},
    };
    // Taken once for all cases, so something left by one case fails that case and the ones after
    // it.
    const std::vector<std::string> before = FilesIn(out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cancel = false;
        uint32_t frames = 0;
        VideoJob job;
        job.path = c.path;
        job.cancel = &cancel;
        job.progress = [&](uint32_t done, uint32_t) {
            frames = done;
            // Cancels from inside the callback, so the export has to notice before it reports
            // frame 31.
            if (c.cancel && done == 30) cancel = true;
        };
        VideoReport report;
        {
            // The limit covers the export alone and ends with this block, before the checks.
            FileSizeLimit disk(c.diskBytes);
            report = ExportVideo(Options{}, ReadCommitted(LostGame), job);
        }
        EXPECT_NE(report.outcome, VideoOutcome::Written);
        EXPECT_THAT(report.problem, HasSubstr(c.problem));
        if (c.cancel) {
            EXPECT_EQ(report.outcome, VideoOutcome::Cancelled);
            EXPECT_EQ(frames, 30u) << "the run went on after the cancel";
        } else {
            EXPECT_LT(frames, LostGameFrames) << "the run went on after the failure";
        }
        EXPECT_EQ(FilesIn(out), before);
    }
}

// The command line: a video of a kind that cannot be written, or of a replay that cannot be played, is refused
// in one line with exit code 2 before anything is written.
TEST_F(VideoExport, TheCommandLineRefusesWhatItCannotWriteInOneLine) {
    folder.WriteFile("broken.flr", "not a replay");
    struct Case {
        const char* name;
        std::string replay;
        std::string video;
        std::string said;
    };
    const Case cases[] = {
        {"unknown kind", LostGame, "game.avi",
         "floeward: cannot write game.avi: a video can be .webm (VP9 + Opus) or .mp4 (H.264 + AAC)\n"},
        {"no kind", LostGame, "game", "a video can be .webm (VP9 + Opus) or .mp4 (H.264 + AAC)"},
        {"unplayable replay", "broken.flr", "game.webm", "floeward: cannot play broken.flr: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.replayFile = c.replay;
        options.videoFile = c.video;
        // A value the command is not expected to return, so a call that never happened cannot pass
        // for a refusal.
        int code = -1;
        EXPECT_TRUE(PrintsOneLineWith([&] { code = WriteReplayVideo(options); }, {c.said}));
        EXPECT_EQ(code, ReplayUnusable);
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{(folder.Path() / "broken.flr").string()});
    }
}

TEST(VideoSize, TheFrameScaledToEvenSides) {
    struct Case {
        double scale;
        int width;
        int height;
    };
    // A scale of 0 gives the full size. Sides go to the nearest even number: 0.333 makes 333 x
    // 266.4, which becomes 334 x 266.
    const Case cases[] = {{0.0, 1000, 800}, {1.0, 1000, 800}, {0.5, 500, 400}, {0.333, 334, 266}, {2.0, 2000, 1600},
                          {0.25, 250, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const VideoSize size = VideoSizeFor(c.scale);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

// Upper and lower case count the same, only the last ending matters, and "webm" without a dot is a
// name with no ending.
TEST(VideoKinds, TheEndingOfTheNameChoosesTheKind) {
    for (const char* writable : {"a.webm", "dir/a.mp4", "A.WEBM", "a.Mp4"}) {
        EXPECT_EQ(VideoFormatProblem(writable), "") << writable;
    }
    for (const char* refused : {"a.mkv", "a.webm.txt", "webm", ""}) {
        EXPECT_NE(VideoFormatProblem(refused), "") << refused;
    }
}

}  // namespace
