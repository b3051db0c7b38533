#include "video/video_encoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "os/processors.h"

namespace {

// One kind of video the game writes: its file name's ending, FFmpeg's muxer and encoders, and how it is named to
// the player.
struct VideoKind {
    const char* extension;
    const char* muxer;
    const char* videoEncoder;
    const char* soundEncoder;
    const char* shown;
};

const VideoKind VideoKinds[] = {
    {".webm", "webm", "libvpx-vp9", "libopus", ".webm (VP9 + Opus)"},
    {".mp4", "mp4", "libx264", "aac", ".mp4 (H.264 + AAC)"},
};

// The settings, chosen for the game's flat 2D pictures on two cores (bench/video_bench.cpp measures the whole
// game: the export's speed, the file's size and the PSNR of every frame against the game's own, the lowest
// counted): every frame at least 40 dB, and for .mp4, the replay list's kind, at most 60 MB for a whole game.
// - Colour whole (4:4:4): at 4:2:0 the thin coloured outlines and texts stay near 35 dB however good the encoder.
// - H.264: x264's "veryfast" preset tuned for PSNR at CRF 20: CRF 18 made a whole game 78 MB; already at 20.1
//   one busy frame fell under 40 dB, and so did a higher CRF with a cap on the quantizer at the same size; tuned
//   for animation the thin outlines fell near 38 dB.
// - VP9: libvpx's real-time mode at its fastest (cpu-used 8) with rows and two tile columns encoded on their own
//   threads; no look-ahead, which real time does not use anyway. Constant quality (CRF 28, no bit rate cap) keeps
//   the ice and the outlines sharp, and blocks that barely changed are kept as they were (static-thresh 1000): the
//   field's still parts cost next to nothing, which makes the encoder a third faster at the same PSNR. The
//   "screen" content tuning was measured slower. Its files are about twice the size of H.264's.
// - A key frame every 20 seconds, so that a player can seek: every 5 made the file 3 % larger.
// - Sound at the mixer's 48 kHz stereo: Opus at 128 kb/s, AAC at 112 kb/s, which keeps a whole game's .mp4 under
//   60 MB (at 192 it was 2.8 MB larger).
constexpr int KeyFrameEvery = 20 * VideoFramesPerSecond;
constexpr int OpusBitRate = 128000;
constexpr int AacBitRate = 112000;
constexpr int SoundChannels = 2;
// Frames converted and waiting for the encoding thread: enough to ride out an uneven frame on either side.
constexpr int FramesInFlight = 4;

void ApplyVideoSettings(const VideoKind& kind, AVCodecContext* codec) {
    // More threads than cores only make them wait for each other (measured slower on two cores).
    codec->thread_count = std::min(UsableProcessors(), 8);
    codec->gop_size = KeyFrameEvery;
    if (std::strcmp(kind.videoEncoder, "libvpx-vp9") == 0) {
        codec->bit_rate = 0;
        av_opt_set(codec->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(codec->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
        av_opt_set_int(codec->priv_data, "tile-columns", 1, 0);
        av_opt_set_int(codec->priv_data, "lag-in-frames", 0, 0);
        av_opt_set_int(codec->priv_data, "static-thresh", 1000, 0);
        av_opt_set_int(codec->priv_data, "crf", 28, 0);
    } else {
        av_opt_set(codec->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec->priv_data, "tune", "psnr", 0);
        av_opt_set(codec->priv_data, "crf", "20", 0);
    }
}

// BT.601's colour matrix in the limited range, as the file says (AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG): Y from
// 16 to 235, Cb and Cr from 16 to 240 around 128. Coefficients in 16.16 fixed point, each sum rounded once: a
// frame of the game's own size needs no scaler, and libswscale's general one cost more than the drawing.
constexpr int32_t Fixed(double coefficient) {
    return static_cast<int32_t>(coefficient * 65536.0 + (coefficient < 0 ? -0.5 : 0.5));
}
constexpr double Kr = 0.299;
constexpr double Kb = 0.114;
constexpr double Kg = 1.0 - Kr - Kb;
constexpr double LumaSpan = 219.0 / 255.0;
constexpr double ChromaSpan = 224.0 / 255.0;
constexpr int32_t YFromR = Fixed(LumaSpan * Kr), YFromG = Fixed(LumaSpan * Kg), YFromB = Fixed(LumaSpan * Kb);
constexpr int32_t CbFromR = Fixed(-ChromaSpan * Kr / (2 * (1 - Kb))), CbFromG = Fixed(-ChromaSpan * Kg / (2 * (1 - Kb))),
                  CbFromB = Fixed(ChromaSpan / 2);
constexpr int32_t CrFromR = Fixed(ChromaSpan / 2), CrFromG = Fixed(-ChromaSpan * Kg / (2 * (1 - Kr))),
                  CrFromB = Fixed(-ChromaSpan * Kb / (2 * (1 - Kr)));
constexpr int32_t LumaBase = (16 << 16) + (1 << 15);     // the offset, and a half for the rounding
constexpr int32_t ChromaBase = (128 << 16) + (1 << 15);

// The game's frame (0x00RRGGBB) at its own size into the three planes of a 4:4:4 picture.
void ConvertToYuv444(const uint32_t* pixels, int pitch, AVFrame* picture) {
    for (int y = 0; y < KitScreenHeight; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                             static_cast<size_t>(y) * pitch);
        uint8_t* luma = picture->data[0] + static_cast<ptrdiff_t>(y) * picture->linesize[0];
        uint8_t* blue = picture->data[1] + static_cast<ptrdiff_t>(y) * picture->linesize[1];
        uint8_t* red = picture->data[2] + static_cast<ptrdiff_t>(y) * picture->linesize[2];
        for (int x = 0; x < KitScreenWidth; ++x) {
            const int32_t r = static_cast<int32_t>(from[x] >> 16 & 0xFF);
            const int32_t g = static_cast<int32_t>(from[x] >> 8 & 0xFF);
            const int32_t b = static_cast<int32_t>(from[x] & 0xFF);
            luma[x] = static_cast<uint8_t>((YFromR * r + YFromG * g + YFromB * b + LumaBase) >> 16);
            blue[x] = static_cast<uint8_t>((CbFromR * r + CbFromG * g + CbFromB * b + ChromaBase) >> 16);
            red[x] = static_cast<uint8_t>((CrFromR * r + CrFromG * g + CrFromB * b + ChromaBase) >> 16);
        }
    }
}

const VideoKind* KindOf(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const VideoKind& kind : VideoKinds) {
        if (lower.ends_with(kind.extension)) return &kind;
    }
    return nullptr;
}

bool CanWrite(const VideoKind& kind) {
    return av_guess_format(kind.muxer, nullptr, nullptr) != nullptr &&
           avcodec_find_encoder_by_name(kind.videoEncoder) != nullptr &&
           avcodec_find_encoder_by_name(kind.soundEncoder) != nullptr;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

VideoSize VideoSizeFor(double scale) {
    if (scale <= 0.0) scale = 1.0;
    const auto even = [scale](int side) { return 2 * std::max(1, static_cast<int>(std::lround(side * scale / 2))); };
    return {even(KitScreenWidth), even(KitScreenHeight)};
}

std::string VideoFormatProblem(const std::string& path) {
    std::string writable;
    for (const VideoKind& kind : VideoKinds) {
        if (!CanWrite(kind)) continue;
        writable += writable.empty() ? "" : " or ";
        writable += kind.shown;
    }
    const VideoKind* kind = KindOf(path);
    if (kind != nullptr && CanWrite(*kind)) return "";
    if (writable.empty()) return "this FFmpeg can write none of .webm (VP9 + Opus) and .mp4 (H.264 + AAC)";
    if (kind != nullptr) return std::string("this FFmpeg cannot write ") + kind->shown + "; a video can be " + writable;
    return "a video can be " + writable;
}

// A frame on its way to the encoders: its picture already converted, its sound as the mixer gave it.
struct QueuedFrame {
    AVFrame* picture = nullptr;
    int16_t sound[SoundChannels * VideoSoundFramesPerFrame] = {};
};

// The game's thread converts each frame's picture (AddFrame); a thread of the encoder's own encodes the pictures
// and the sound and writes the file, so that the game draws the next frame meanwhile. Once Finish or the
// destructor has joined that thread, everything is the calling thread's again.
struct VideoEncoder::Output {
    std::string path;
    std::string temporaryPath;
    bool failed = false;
    AVFormatContext* container = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* soundQueue = nullptr;
    QueuedFrame frames[FramesInFlight];
    AVFrame* converted = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    int64_t framesSent = 0;
    int64_t soundFramesSent = 0;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<QueuedFrame*> waiting;  // in frame order, for the encoding thread
    std::vector<QueuedFrame*> spare;   // free for the game's thread to convert into
    bool ending = false;               // no more frames come: the encoding thread stops once it has none
    bool abandoned = false;            // the file is given up: the frames still waiting are dropped
    std::string encodingProblem;       // the encoding thread's first failure
    std::thread encoding;

    ~Output() {
        StopEncoding(true);
        sws_freeContext(scaler);
        swr_free(&resampler);
        if (soundQueue != nullptr) av_audio_fifo_free(soundQueue);
        for (QueuedFrame& frame : frames) av_frame_free(&frame.picture);
        av_frame_free(&converted);
        av_frame_free(&soundFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (container != nullptr) {
            if (container->pb != nullptr) avio_closep(&container->pb);
            avformat_free_context(container);
        }
        if (!temporaryPath.empty()) unlink(temporaryPath.c_str());
    }

    // The temporary file beside `path`, hidden, made exclusively under a name of its own (a file already there is
    // never written over), with the permissions a new file of the player's gets. FFmpeg then opens it by name.
    std::string MakeTemporaryFile() {
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return "a folder is there";
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::string pattern = folder + "." + name + ".XXXXXX";
        const int file = mkstemp(pattern.data());
        if (file < 0) return std::string("cannot create a file there (") + std::strerror(errno) + ")";
        temporaryPath = pattern;
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(file, 0666 & ~mask);
        close(file);
        return "";
    }

    std::string OpenVideo(const VideoKind& kind, VideoSize size) {
        const AVCodec* codec = avcodec_find_encoder_by_name(kind.videoEncoder);
        video = avcodec_alloc_context3(codec);
        if (video == nullptr) return "out of memory";
        video->width = size.width;
        video->height = size.height;
        video->pix_fmt = AV_PIX_FMT_YUV444P;  // VP9 profile 1, H.264 High 4:4:4
        video->time_base = {1, VideoFramesPerSecond};
        video->framerate = {VideoFramesPerSecond, 1};
        video->sample_aspect_ratio = {1, 1};
        // The conversion to YUV is BT.601 in the limited range (ConvertToYuv444, and libswscale's for other
        // sizes); the file says so, so that players turn it back into the game's colours.
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_range = AVCOL_RANGE_MPEG;
        if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ApplyVideoSettings(kind, video);
        int code = avcodec_open2(video, codec, nullptr);
        if (code < 0) return std::string("cannot start the ") + kind.videoEncoder + " encoder (" + AvError(code) + ")";
        videoStream = avformat_new_stream(container, nullptr);
        if (videoStream == nullptr) return "out of memory";
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        code = avcodec_parameters_from_context(videoStream->codecpar, video);
        if (code < 0) return AvError(code);

        // The frame's own size is converted directly; other sizes are scaled by libswscale. Whole enlargements
        // keep the pixels' hard edges, as the game's window does; anything else is filtered.
        const bool ownSize = size.width == KitScreenWidth && size.height == KitScreenHeight;
        const bool wholeEnlargement = size.width % KitScreenWidth == 0 && size.height % KitScreenHeight == 0;
        if (!ownSize) scaler = sws_getContext(KitScreenWidth, KitScreenHeight, AV_PIX_FMT_0RGB32, size.width, size.height,
                                AV_PIX_FMT_YUV444P, wholeEnlargement ? SWS_POINT : SWS_BICUBIC, nullptr, nullptr,
                                nullptr);
        if (!ownSize && scaler == nullptr) return "cannot convert the frames";
        for (QueuedFrame& frame : frames) {
            frame.picture = av_frame_alloc();
            if (frame.picture == nullptr) return "out of memory";
            frame.picture->format = video->pix_fmt;
            frame.picture->width = size.width;
            frame.picture->height = size.height;
            code = av_frame_get_buffer(frame.picture, 0);
            if (code < 0) return AvError(code);
            spare.push_back(&frame);
        }
        return "";
    }

    std::string OpenSound(const VideoKind& kind) {
        const AVCodec* codec = avcodec_find_encoder_by_name(kind.soundEncoder);
        sound = avcodec_alloc_context3(codec);
        if (sound == nullptr) return "out of memory";
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&sound->ch_layout, &stereo);
        sound->sample_rate = SndMixRate;
        sound->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        sound->bit_rate = std::strcmp(kind.soundEncoder, "aac") == 0 ? AacBitRate : OpusBitRate;
        sound->time_base = {1, SndMixRate};
        if ((container->oformat->flags & AVFMT_GLOBALHEADER) != 0) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int code = avcodec_open2(sound, codec, nullptr);
        if (code < 0) return std::string("cannot start the ") + kind.soundEncoder + " encoder (" + AvError(code) + ")";
        soundStream = avformat_new_stream(container, nullptr);
        if (soundStream == nullptr) return "out of memory";
        soundStream->time_base = sound->time_base;
        code = avcodec_parameters_from_context(soundStream->codecpar, sound);
        if (code < 0) return AvError(code);

        code = swr_alloc_set_opts2(&resampler, &sound->ch_layout, sound->sample_fmt, SndMixRate, &stereo,
                                   AV_SAMPLE_FMT_S16, SndMixRate, 0, nullptr);
        if (code < 0 || swr_init(resampler) < 0) return "cannot convert the sound";
        soundQueue = av_audio_fifo_alloc(sound->sample_fmt, SoundChannels, 2 * VideoSoundFramesPerFrame);
        converted = MakeSoundFrame(VideoSoundFramesPerFrame);
        soundFrame = MakeSoundFrame(sound->frame_size > 0 ? sound->frame_size : VideoSoundFramesPerFrame);
        packet = av_packet_alloc();
        if (soundQueue == nullptr || converted == nullptr || soundFrame == nullptr || packet == nullptr) {
            return "out of memory";
        }
        return "";
    }

    AVFrame* MakeSoundFrame(int frames) {
        AVFrame* frame = av_frame_alloc();
        if (frame == nullptr) return nullptr;
        frame->format = sound->sample_fmt;
        frame->sample_rate = SndMixRate;
        frame->nb_samples = frames;
        av_channel_layout_copy(&frame->ch_layout, &sound->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) av_frame_free(&frame);
        return frame;
    }

    // Sends `frame` (null: the end) to `codec` and writes every packet it has ready into the file.
    std::string Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        int code = avcodec_send_frame(codec, frame);
        while (code >= 0) {
            code = avcodec_receive_packet(codec, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return "";
            if (code < 0) break;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            code = av_interleaved_write_frame(container, packet);
        }
        return WriteProblem(code);
    }

    // Encodes the queued sound a whole encoder frame at a time; `last` sends what is left too.
    std::string EncodeQueuedSound(bool last) {
        const int frameSize = soundFrame->nb_samples;
        while (av_audio_fifo_size(soundQueue) >= frameSize || (last && av_audio_fifo_size(soundQueue) > 0)) {
            if (av_frame_make_writable(soundFrame) < 0) return "out of memory";
            const int taken = av_audio_fifo_read(soundQueue, reinterpret_cast<void**>(soundFrame->data), frameSize);
            // The encoders take only whole frames but the last: a short one is filled with silence.
            if (taken < frameSize) {
                av_samples_set_silence(soundFrame->data, taken, frameSize - taken, SoundChannels, sound->sample_fmt);
            }
            soundFrame->pts = soundFramesSent;
            soundFramesSent += frameSize;
            const std::string problem = Encode(sound, soundStream, soundFrame);
            if (!problem.empty()) return problem;
        }
        return "";
    }

    // A full disk shows as an error of the file's, which the muxer passes on.
    std::string WriteProblem(int code) const {
        if (code >= 0) return "";
        return "cannot write it (" + AvError(code) + ")";
    }

    std::string EncodeFrame(QueuedFrame& frame) {
        std::string problem = Encode(video, videoStream, frame.picture);
        if (!problem.empty()) return problem;
        const auto* soundBytes = reinterpret_cast<const uint8_t*>(frame.sound);
        const int got =
            swr_convert(resampler, converted->data, VideoSoundFramesPerFrame, &soundBytes, VideoSoundFramesPerFrame);
        if (got < 0 || av_audio_fifo_write(soundQueue, reinterpret_cast<void**>(converted->data), got) < got) {
            return "cannot convert the sound";
        }
        return EncodeQueuedSound(false);
    }

    // The encoding thread: every waiting frame in turn, until the end is said and none is left.
    void EncodeWaitingFrames() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [this] { return !waiting.empty() || ending; });
            if (waiting.empty()) return;
            QueuedFrame* frame = waiting.front();
            waiting.pop_front();
            if (encodingProblem.empty() && !abandoned) {
                held.unlock();
                std::string problem = EncodeFrame(*frame);
                held.lock();
                if (encodingProblem.empty()) encodingProblem = std::move(problem);
            }
            spare.push_back(frame);
            changed.notify_all();
        }
    }

    // Ends the encoding thread once it has encoded what waits (or dropped it, when `abandon`).
    void StopEncoding(bool abandon) {
        if (!encoding.joinable()) return;
        {
            std::lock_guard<std::mutex> held(lock);
            ending = true;
            abandoned = abandon;
        }
        changed.notify_all();
        encoding.join();
    }
};

VideoEncoder::VideoEncoder() = default;
VideoEncoder::~VideoEncoder() = default;

std::string VideoEncoder::Open(const std::string& path, VideoSize size) {
    output_ = std::make_unique<Output>();
    Output& out = *output_;
    out.failed = true;
    // FFmpeg's own notes (the encoder's version, a failed write's details) stay out of the game's one line.
    av_log_set_level(AV_LOG_FATAL);
    std::string problem = VideoFormatProblem(path);
    if (!problem.empty()) return problem;
    const VideoKind& kind = *KindOf(path);
    out.path = path;
    problem = out.MakeTemporaryFile();
    if (!problem.empty()) return problem;
    if (avformat_alloc_output_context2(&out.container, nullptr, kind.muxer, out.temporaryPath.c_str()) < 0) {
        return "out of memory";
    }
    problem = out.OpenVideo(kind, size);
    if (problem.empty()) problem = out.OpenSound(kind);
    if (!problem.empty()) return problem;
    int code = avio_open(&out.container->pb, out.temporaryPath.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return out.WriteProblem(code);
    AVDictionary* muxerOptions = nullptr;
    // An .mp4 with its index at the front plays in a browser before it has all arrived.
    if (std::strcmp(kind.muxer, "mp4") == 0) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
    code = avformat_write_header(out.container, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (code < 0) return out.WriteProblem(code);
    out.encoding = std::thread([&out] { out.EncodeWaitingFrames(); });
    out.failed = false;
    return "";
}

std::string VideoEncoder::AddFrame(const uint32_t* pixels, int pitch, const int16_t* sound) {
    if (!output_ || output_->failed) return "the video was not opened";
    Output& out = *output_;
    QueuedFrame* frame = nullptr;
    {
        std::unique_lock<std::mutex> held(out.lock);
        out.changed.wait(held, [&out] { return !out.spare.empty() || !out.encodingProblem.empty(); });
        if (!out.encodingProblem.empty()) {
            out.failed = true;
            return out.encodingProblem;
        }
        frame = out.spare.back();
        out.spare.pop_back();
    }
    // The encoder may still hold the picture it was given last time; then it gets a copy and this one is new.
    const int writable = av_frame_make_writable(frame->picture);
    if (writable >= 0) {
        if (out.scaler == nullptr) {
            ConvertToYuv444(pixels, pitch, frame->picture);
        } else {
            const uint8_t* const source[] = {reinterpret_cast<const uint8_t*>(pixels)};
            const int sourcePitch[] = {pitch};
            sws_scale(out.scaler, source, sourcePitch, 0, KitScreenHeight, frame->picture->data,
                      frame->picture->linesize);
        }
        frame->picture->pts = out.framesSent++;
        std::memcpy(frame->sound, sound, sizeof frame->sound);
    }
    {
        std::lock_guard<std::mutex> held(out.lock);
        if (writable >= 0) {
            out.waiting.push_back(frame);
        } else {
            out.spare.push_back(frame);
        }
    }
    out.changed.notify_all();
    if (writable < 0) {
        out.failed = true;
        return "out of memory";
    }
    return "";
}

std::string VideoEncoder::Finish() {
    if (!output_ || output_->failed) return "the video was not opened";
    Output& out = *output_;
    out.failed = true;
    out.StopEncoding(false);
    if (!out.encodingProblem.empty()) return out.encodingProblem;
    std::string problem = out.Encode(out.video, out.videoStream, nullptr);
    if (problem.empty()) problem = out.EncodeQueuedSound(true);
    if (problem.empty()) problem = out.Encode(out.sound, out.soundStream, nullptr);
    if (!problem.empty()) return problem;
    int code = av_write_trailer(out.container);
    if (code >= 0) {
        avio_flush(out.container->pb);
        code = out.container->pb->error;
    }
    const int closed = avio_closep(&out.container->pb);
    if (code >= 0) code = closed;
    if (code < 0) return out.WriteProblem(code);
    if (std::rename(out.temporaryPath.c_str(), out.path.c_str()) != 0) {
        return std::string("cannot put it in place (") + std::strerror(errno) + ")";
    }
    out.temporaryPath.clear();
    out.failed = false;
    return "";
}
