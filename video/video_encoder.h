#pragma once
// A video file made of the game's frames and sound through FFmpeg's libraries: .webm as VP9 + Opus, .mp4 as
// H.264 + AAC. libswscale scales and converts the frames, libswresample the samples; the encoders and the
// containers are FFmpeg's own.
// The file is written beside its place under a temporary name of its own and renamed into place by Finish; a
// failure, or an encoder let go before Finish (a cancel), removes it, so no part of a video is ever left.

#include <cstdint>
#include <memory>
#include <string>

#include "kit/kit.h"
#include "scene_services/game_constants.h"

constexpr int VideoFramesPerSecond = static_cast<int>(FrameRate);
// The mixer's stereo frames that go with one frame of the game: 800 at 48 kHz.
constexpr int VideoSoundFramesPerFrame = SndMixRate / VideoFramesPerSecond;

struct VideoSize {
    int width = KitScreenWidth;
    int height = KitScreenHeight;
};
// The game's frame times `scale` (0 for its own size), each side rounded to an even number, as 4:2:0 video
// needs.
VideoSize VideoSizeFor(double scale);

// "" when `path` names a kind of video this FFmpeg can write; otherwise a clause that names what can be written.
std::string VideoFormatProblem(const std::string& path);

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Creates the temporary file beside `path` and opens the encoders for frames of `size`. "" or why not.
    std::string Open(const std::string& path, VideoSize size);
    // One frame of the game: KitScreenHeight rows, `pitch` bytes apart, of KitScreenWidth pixels in GfxColor's
    // encoding, and its sound, VideoSoundFramesPerFrame stereo frames as SndPullSamples gives them. "" or why not;
    // after a failure the encoder takes nothing more.
    std::string AddFrame(const uint32_t* pixels, int pitch, const int16_t* sound);
    // Drains the encoders, completes the file and renames it into place. "" or why not (then no file is left).
    std::string Finish();

private:
    struct Output;
    std::unique_ptr<Output> output_;
};
