#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "kit/sound_bytes.h"
#include "kit/sound_stream.h"
#include "kit/subsystems.h"
#include "tests/support/stderr_line.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vorbis_fixture.h"
#include "tests/support/wav_files.h"

namespace {

using fixtures::Chunk;
using fixtures::Float32;
using fixtures::Fmt;
using fixtures::Pcm16;
using fixtures::Riff;
using fixtures::StereoWav;
using fixtures::U16;
using fixtures::U32;

std::vector<int16_t> Constant(int frames, int16_t value) {
    return std::vector<int16_t>(static_cast<size_t>(frames) * 2, value);
}

// Left and right both count 1, 2, 3, ... so a pulled value tells which frame of the sound was mixed.
std::vector<int16_t> Ramp(int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) samples.insert(samples.end(), 2, static_cast<int16_t>(i + 1));
    return samples;
}

std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<int16_t> Pull(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
    EXPECT_EQ(SndPullSamples(out.data(), frames), 0);
    return out;
}

// The left sample of each pulled frame.
std::vector<int> LeftOf(const std::vector<int16_t>& samples) {
    std::vector<int> left;
    for (size_t i = 0; i < samples.size(); i += 2) left.push_back(samples[i]);
    return left;
}

double Rms(const std::vector<int16_t>& samples, int channel) {
    double sum = 0;
    for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += 2) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / (samples.size() / 2));
}

// The mixer runs pull-only: with the dummy driver no device competes with SndPullSamples for the mix.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SoundStart();
    }
    void TearDown() override { SoundStop(); }

    int Load(const std::string& name, const std::string& bytes, int maxPlays = 3) {
        folder_.WriteFile(name, bytes);
        return SndLoad(name.c_str(), maxPlays, -1);
    }

    TempFolder folder_;
};

// How a sound is held: decoded whole, or streamed however short it is. Everything a play does must come out
// the same either way.
class SoundPlayTest : public SoundTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        SetStreamingThreshold(GetParam() ? 0 : -1);
    }
    void TearDown() override {
        SoundTest::TearDown();
        SetStreamingThreshold(StreamedSoundMinFrames);
    }
};

INSTANTIATE_TEST_SUITE_P(Held, SoundPlayTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Streamed" : "Whole"; });

struct WavCase {
    const char* name;
    std::string file;
    std::string bytes;
    int frames;
    std::vector<int16_t> expected;  // interleaved stereo at the mixer's rate, full volume
};

TEST_P(SoundPlayTest, WavSampleFormatsDecodeToTheMixFormat) {
    const std::string pcm16Body = Pcm16({1000, -1000, 32767, -32768, 5, -5});
    const std::string extensibleFmt =
        Chunk("fmt ", U16(0xFFFE) + U16(2) + U32(SndMixRate) + U32(SndMixRate * 4) + U16(4) + U16(16) + U16(22) +
                          U16(16) + U32(3) + U16(1) + std::string(14, '\x01'));
    const WavCase cases[] = {
        {"16-bit stereo at the mix rate passes unchanged",
         "sound/a.wav",
         Riff(Fmt(1, 2, SndMixRate, 16) + Chunk("data", pcm16Body)),
         3,
         {1000, -1000, 32767, -32768, 5, -5}},
        {"8-bit mono goes to both sides",
         "sound/a.wav",
         Riff(Fmt(1, 1, SndMixRate, 8) + Chunk("data", Bytes({192, 64, 255, 0}))),
         4,
         {16384, 16384, -16384, -16384, 32512, 32512, -32768, -32768}},
        {"24-bit stereo",
         "sound/a.wav",
         Riff(Fmt(1, 2, SndMixRate, 24) + Chunk("data", Bytes({0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}))),
         1,
         {16384, -16384}},
        {"32-bit integer stereo",
         "sound/a.wav",
         Riff(Fmt(1, 2, SndMixRate, 32) + Chunk("data", U32(0x40000000) + U32(0x80000000))),
         1,
         {16384, -32768}},
        {"32-bit float, out-of-range values clipped",
         "sound/a.wav",
         Riff(Fmt(3, 2, SndMixRate, 32) + Chunk("data", Float32({0.25f, -1.0f, 2.0f, -2.0f}))),
         2,
         {8192, -32768, 32767, -32768}},
        {"extensible header around 16-bit PCM",
         "sound/a.wav",
         Riff(extensibleFmt + Chunk("data", pcm16Body)),
         3,
         {1000, -1000, 32767, -32768, 5, -5}},
        {"odd-sized chunk before fmt is skipped with its pad byte",
         "sound/a.wav",
         Riff(Chunk("LIST", "abc") + Fmt(1, 2, SndMixRate, 16) + Chunk("data", pcm16Body)),
         3,
         {1000, -1000, 32767, -32768, 5, -5}},
        {"data chunk before fmt",
         "sound/a.wav",
         Riff(Chunk("data", pcm16Body) + Fmt(1, 2, SndMixRate, 16)),
         3,
         {1000, -1000, 32767, -32768, 5, -5}},
        {"data chunk cut short keeps its whole frames",
         "sound/a.wav",
         Riff(Fmt(1, 2, SndMixRate, 16)) + "data" + U32(400) + Pcm16({7, -7, 8}),
         1,
         {7, -7}},
        {"24 kHz is interpolated to the mix rate",
         "sound/a.wav",
         Riff(Fmt(1, 1, 24000, 16) + Chunk("data", Pcm16({0, 1000, 2000, 3000}))),
         8,
         {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2500, 2500, 3000, 3000, 3000, 3000}},
        {"WAV content under an .mp3 name",
         "sound/a.mp3",
         Riff(Fmt(1, 2, SndMixRate, 16) + Chunk("data", pcm16Body)),
         3,
         {1000, -1000, 32767, -32768, 5, -5}},
    };
    for (const WavCase& row : cases) {
        SCOPED_TRACE(row.name);
        const int sound = Load(row.file, row.bytes);
        ASSERT_GE(sound, 1);
        EXPECT_EQ(SndGetLength(sound), row.frames);
        SndPlay(sound, SndPlayOnce, 1);
        std::vector<int16_t> pulled = Pull(row.frames + 2);
        EXPECT_EQ(std::vector<int16_t>(pulled.begin(), pulled.begin() + row.frames * 2), row.expected);
        EXPECT_EQ(std::vector<int16_t>(pulled.begin() + row.frames * 2, pulled.end()), std::vector<int16_t>(4, 0))
            << "a play once ends after the last frame";
        SndFree(sound, 0);
    }
    EXPECT_EQ(SndGetLength(
                  Load("sound/long.wav", Riff(Fmt(1, 1, 44100, 16) + Chunk("data", Pcm16(std::vector<int16_t>(441)))))),
              480);
}

struct EncodedCase {
    const char* name;
    std::string file;
    std::string bytes;
    int minFrames;
    int maxFrames;
};

std::string WithoutId3Tag(const std::string& mp3) {
    if (mp3.compare(0, 3, "ID3") != 0) return mp3;
    const auto b = [&](int i) { return static_cast<size_t>(static_cast<uint8_t>(mp3[static_cast<size_t>(i)])); };
    const size_t tagSize = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
    return mp3.substr(tagSize);
}

// Ogg Vorbis made here; the MP3 comes from tools/make_sound_fixtures.sh. Both hold a 440 Hz sine at half scale
// on the left and silence on the right, so channel order and level are checked as well as decoding.
TEST_P(SoundPlayTest, OggVorbisAndMp3DecodeWithTheirChannelsInPlace) {
    folder_.CopyFromSource("tests/fixtures/left_tone.mp3");
    const std::string mp3 = folder_.ReadFile("tests/fixtures/left_tone.mp3");
    ASSERT_FALSE(mp3.empty());
    const std::string ogg = EncodeOggVorbis(LeftSine(22050, 44100, 440.0), 2, 44100);
    ASSERT_FALSE(ogg.empty());
    const int mp3Frames = 12000;
    const int mp3Slack = 1152 * 2;  // the encoder's padding, should the decoder not trim it
    const EncodedCase cases[] = {
        {"Ogg Vorbis at 44.1 kHz", "sound/tone.ogg", ogg, 24000, 24000},
        {"Ogg Vorbis under a .wav name", "sound/tone.wav", ogg, 24000, 24000},
        {"MP3 with an ID3 tag", "sound/tone.mp3", mp3, mp3Frames, mp3Frames + mp3Slack},
        {"MP3 found by its frame header alone", "sound/tone.bin", WithoutId3Tag(mp3), mp3Frames, mp3Frames + mp3Slack},
    };
    for (const EncodedCase& row : cases) {
        SCOPED_TRACE(row.name);
        const int sound = Load(row.file, row.bytes);
        ASSERT_GE(sound, 1);
        EXPECT_GE(SndGetLength(sound), row.minFrames);
        EXPECT_LE(SndGetLength(sound), row.maxFrames);
        SndPlay(sound, SndPlayOnce, 1);
        const std::vector<int16_t> pulled = Pull(row.minFrames);
        const double halfScaleSineRms = 0.5 / std::sqrt(2.0) * 32768;
        EXPECT_NEAR(Rms(pulled, 0), halfScaleSineRms, halfScaleSineRms * 0.1);
        EXPECT_LT(Rms(pulled, 1), halfScaleSineRms * 0.02);
        SndFree(sound, 0);
    }

    std::vector<float> mono(22050);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(0.25 * std::sin(i * 0.05));
    const int monoSound = Load("sound/mono.ogg", EncodeOggVorbis(mono, 1, 44100));
    SndPlay(monoSound, SndPlayOnce, 1);
    const std::vector<int16_t> pulled = Pull(24000);
    EXPECT_GT(Rms(pulled, 0), 1000.0);
    for (size_t i = 0; i < pulled.size(); i += 2) ASSERT_EQ(pulled[i], pulled[i + 1]) << "frame " << i / 2;
}

// A 5.1 stream keeps its front left and right. Vorbis orders its channels front left, centre, front right,
// rear left, rear right, bass: the tone is on the front right only.
TEST_F(SoundTest, SurroundOggKeepsItsFrontLeftAndRight) {
    constexpr int Channels = 6;
    constexpr int FrontRight = 2;
    const std::vector<float> left = LeftSine(22050, 44100, 440.0);
    std::vector<float> surround;
    for (size_t frame = 0; frame < left.size() / 2; ++frame)
        for (int channel = 0; channel < Channels; ++channel)
            surround.push_back(channel == FrontRight ? left[frame * 2] : 0.0f);
    const int sound = Load("sound/surround.ogg", EncodeOggVorbis(surround, Channels, 44100));
    ASSERT_GE(sound, 1);
    SndPlay(sound, SndPlayOnce, 1);
    const std::vector<int16_t> pulled = Pull(24000);
    const double halfScaleSineRms = 0.5 / std::sqrt(2.0) * 32768;
    EXPECT_LT(Rms(pulled, 0), halfScaleSineRms * 0.02);
    EXPECT_NEAR(Rms(pulled, 1), halfScaleSineRms, halfScaleSineRms * 0.1);
}

struct BrokenCase {
    const char* name;
    std::string file;
    std::optional<std::string> bytes;  // none: the file is not there at all
};

TEST_F(SoundTest, UnreadableFilesGiveMinusOneAndOneLineNamingTheFile) {
    const std::string pcm = Chunk("data", Pcm16({1, 2, 3, 4}));
    const std::string ogg = EncodeOggVorbis(LeftSine(4410, 44100, 440.0), 2, 44100);
    const BrokenCase cases[] = {
        {"missing file", "sound/none.wav", std::nullopt},
        {"empty file", "sound/empty.wav", ""},
        {"RIFF header cut short", "sound/short.wav", "RIFF\x10\0\0\0WA"},
        {"RIFF but not WAVE", "sound/avi.wav", "RIFF" + U32(4) + "AVI " + pcm},
        {"fmt chunk runs past the end of the file", "sound/fmt.wav",
         "RIFF" + U32(40) + "WAVE" + "fmt " + U32(16) + U16(1) + U16(2)},
        {"fmt chunk too short", "sound/fmt12.wav", Riff(Chunk("fmt ", std::string(12, '\x01')) + pcm)},
        {"three channels", "sound/3ch.wav", Riff(Fmt(1, 3, SndMixRate, 16) + pcm)},
        {"12-bit samples", "sound/12bit.wav", Riff(Fmt(1, 2, SndMixRate, 12) + pcm)},
        {"64-bit float", "sound/double.wav", Riff(Fmt(3, 2, SndMixRate, 64) + pcm)},
        {"ADPCM", "sound/adpcm.wav", Riff(Fmt(2, 2, SndMixRate, 4) + pcm)},
        {"sample rate 0", "sound/rate0.wav", Riff(Fmt(1, 2, 0, 16) + pcm)},
        {"block size that does not match", "sound/block.wav",
         Riff(Chunk("fmt ", U16(1) + U16(2) + U32(SndMixRate) + U32(SndMixRate * 4) + U16(3) + U16(16)) + pcm)},
        {"no data chunk", "sound/nodata.wav", Riff(Fmt(1, 2, SndMixRate, 16))},
        {"no fmt chunk", "sound/nofmt.wav", Riff(pcm)},
        {"data shorter than one frame", "sound/tiny.wav", Riff(Fmt(1, 2, SndMixRate, 16) + Chunk("data", "abc"))},
        {"a chunk claiming more than the file hides fmt", "sound/huge.wav",
         "RIFF" + U32(100) + "WAVE" + "LIST" + U32(0xFFFFFFF0u) + Fmt(1, 2, SndMixRate, 16) + pcm},
        {"text with a .wav name", "sound/text.wav", "this is not a sound at all"},
        {"Ogg cut inside its headers", "sound/cut.ogg", ogg.substr(0, 200)},
        {"garbage after an Ogg page mark", "sound/junk.ogg", "OggS" + std::string(300, '\x5A')},
        {"zeros with an .mp3 name", "sound/zeros.mp3", std::string(4096, '\0')},
    };
    for (const BrokenCase& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.bytes) folder_.WriteFile(row.file, *row.bytes);
        EXPECT_TRUE(PrintsOneLineWith([&] { EXPECT_EQ(SndLoad(row.file.c_str(), 3, -1), -1); }, {row.file}));
    }
}

// The size cap is checked before anything is read: a file of exactly MaxSoundFileBytes is opened for its decoder,
// one byte more is refused as too large. The files are sparse, so they cost no disk.
TEST_F(SoundTest, AFileOfExactlyTheLargestSizeIsOpenedAndOneByteMoreIsNot) {
    const struct {
        uint64_t size;
        bool opened;
    } cases[] = {{MaxSoundFileBytes, true}, {MaxSoundFileBytes + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        folder_.WriteFile("sound/large.ogg", "OggS");
        const std::filesystem::path path = folder_.Path() / "sound/large.ogg";
        std::filesystem::resize_file(path, c.size);
        std::string why;
        const auto bytes = OpenSoundFile(path.c_str(), why);
        EXPECT_EQ(bytes != nullptr, c.opened) << why;
        EXPECT_EQ(why, c.opened ? "" : "file too large");
        if (bytes) EXPECT_EQ(bytes->Size(), c.size);
    }
}

// Every prefix of a file either loads (with no more than the whole file holds) or gives -1; under the
// sanitizers this also proves that no length in the file leads a read past the buffer.
TEST_F(SoundTest, EveryTruncationOfAFileIsSafe) {
    const std::string wav = Riff(Chunk("LIST", "abcde") + Fmt(1, 2, 22050, 16) + Chunk("data", Pcm16(Ramp(20))));
    const std::string ogg = EncodeOggVorbis(LeftSine(8820, 44100, 440.0), 2, 44100);
    const struct {
        const char* name;
        std::string bytes;
        size_t step;
    } files[] = {{"sound/cut.wav", wav, 1}, {"sound/cut.ogg", ogg, 61}};
    for (const auto& file : files) {
        const int whole = SndGetLength(Load(file.name, file.bytes));
        ASSERT_GT(whole, 0) << file.name;
        testing::internal::CaptureStderr();
        for (size_t size = 0; size < file.bytes.size(); size += file.step) {
            const int sound = Load(file.name, file.bytes.substr(0, size));
            if (sound != -1) {
                EXPECT_LE(SndGetLength(sound), whole) << file.name << " cut at " << size;
            }
            SndFree(sound, 0);
        }
        testing::internal::GetCapturedStderr();
    }
}

TEST_P(SoundPlayTest, EachPlayTakesTheNextSlotSoAFourthCutsOffTheOldest) {
    const int sound = Load("sound/ramp.wav", StereoWav(Ramp(1000)));
    // Plays start 10 frames apart; each pulled value is the sum of the frame numbers of the plays sounding.
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_EQ(LeftOf(Pull(10)).back(), 10);
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_EQ(LeftOf(Pull(10)).back(), 20 + 10);
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_EQ(LeftOf(Pull(10)).back(), 30 + 20 + 10);
    SndPlay(sound, SndPlayOnce, 1);  // takes the first slot again: the play at frame 30 stops
    EXPECT_EQ(LeftOf(Pull(1)).front(), 21 + 11 + 1);
    SndPlay(sound, SndPlayOnce, 1);  // and the second slot next
    EXPECT_EQ(LeftOf(Pull(1)).front(), 12 + 2 + 1);

    const int single = Load("sound/single.wav", StereoWav(Ramp(1000)), 1);
    SndPlay(single, SndPlayOnce, 1);
    Pull(50);
    SndPlay(single, SndPlayOnce, 1);
    SndStop(sound);
    EXPECT_EQ(LeftOf(Pull(1)).front(), 1) << "with one slot a new play restarts the sound";
}

TEST_P(SoundPlayTest, LoopsWrapSampleExactlyToTheLoopStart) {
    constexpr int FramesPerMs = SndMixRate / 1000;
    const int sound = Load("sound/loop.wav", StereoWav(Ramp(2 * FramesPerMs)));  // 2 ms
    const struct {
        const char* name;
        int loopStartMs;
        int firstAfterWrap;
    } cases[] = {
        {"no loop start set", -1, 1},
        {"loop start at 1 ms", 1, FramesPerMs + 1},
        {"loop start exactly at the end starts over", 2, 1},
        {"loop start past the end starts over", 5, 1},
        {"negative loop start starts over", -20, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.loopStartMs != -1) SndSetLoopStart(row.loopStartMs, sound);
        SndPlay(sound, SndPlayLoop, 1);
        // Far past a mixing chunk, so the wrap is checked wherever it falls.
        const std::vector<int> left = LeftOf(Pull(1000));
        std::vector<int> expected;
        int frame = 1;
        while (expected.size() < left.size()) {
            expected.push_back(frame);
            frame = frame == 96 ? row.firstAfterWrap : frame + 1;
        }
        EXPECT_EQ(left, expected);
        SndStop(sound);
    }

    SndSetLoopStart(0, sound);
    SndPlay(sound, SndPlayOnce, 1);
    const std::vector<int> once = LeftOf(Pull(150));
    EXPECT_EQ(once[95], 96);
    EXPECT_EQ(once[96], 0) << "a play once does not loop";
}

TEST_P(SoundPlayTest, VolumeIsDecibelsAppliedToCurrentAndLaterPlays) {
    const int sound = Load("sound/level.wav", StereoWav(Constant(48000, 16000)));
    const struct {
        const char* name;
        int volume;
        double expectedGain;
    } cases[] = {
        {"255 is full", 255, 1.0},
        {"above 255 is full", 1000, 1.0},
        {"127 is about -3 dB", 127, std::pow(10.0, 10 * std::log10(127 / 255.0) / 20)},
        {"1 is about -24 dB", 1, std::pow(10.0, 10 * std::log10(1 / 255.0) / 20)},
        {"0 is silent", 0, 0.0},
        {"negative is silent", -40, 0.0},
    };
    SndPlay(sound, SndPlayLoop, 1);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SndSetVolume(row.volume, sound);  // the play already sounding changes at once
        EXPECT_NEAR(Pull(4)[0], 16000 * row.expectedGain, 1.0);
    }
    SndStop(sound);
    SndSetVolume(127, sound);
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_NEAR(Pull(1)[0], 16000 * std::sqrt(127 / 255.0), 1.0) << "a later play keeps the volume";
}

TEST_P(SoundPlayTest, OverlappingPlaysSaturateInsteadOfWrapping) {
    const int loud = Load("sound/loud.wav", StereoWav({30000, -30000, 30000, -30000}));
    SndPlay(loud, SndPlayOnce, 1);
    SndPlay(loud, SndPlayOnce, 1);
    const std::vector<int16_t> pulled = Pull(2);
    EXPECT_EQ(pulled, (std::vector<int16_t>{32767, -32768, 32767, -32768}));
}

TEST_P(SoundPlayTest, StopAndFreeSilenceEveryPlayAndFreeingEndsTheHandle) {
    const int sound = Load("sound/hum.wav", StereoWav(Constant(1000, 100)));
    const int other = Load("sound/other.wav", StereoWav(Constant(1000, 1)));
    ASSERT_GE(sound, 1);
    ASSERT_GT(other, sound);
    SndPlay(sound, SndPlayLoop, 1);
    SndPlay(sound, SndPlayOnce, 1);
    SndPlay(other, SndPlayLoop, 1);
    EXPECT_EQ(Pull(1)[0], 201);
    EXPECT_EQ(SndStop(sound), 0);
    EXPECT_EQ(Pull(1)[0], 1) << "stop silences every play of that sound only";
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_EQ(Pull(1)[0], 101) << "a stopped sound plays again";

    EXPECT_EQ(SndFree(sound, 0), 0);
    EXPECT_EQ(Pull(1)[0], 1);
    const struct {
        const char* name;
        int handle;
    } invalid[] = {{"released", sound}, {"minus one", -1}, {"never given", 9999}};
    for (const auto& row : invalid) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SndPlay(row.handle, SndPlayOnce, 1), -1);
        EXPECT_EQ(SndStop(row.handle), -1);
        EXPECT_EQ(SndSetVolume(128, row.handle), -1);
        EXPECT_EQ(SndSetLoopStart(10, row.handle), -1);
        EXPECT_EQ(SndGetLength(row.handle), -1);
        EXPECT_EQ(SndFree(row.handle, 0), -1);
    }
    EXPECT_EQ(Pull(1)[0], 1);
    EXPECT_GT(Load("sound/hum.wav", StereoWav(Constant(10, 100))), other) << "handles are never reused";
}

TEST_P(SoundPlayTest, FreeingAfterPlayingEndsTheHandleAtOnceButLetsOncePlaysFinish) {
    const int once = Load("sound/ramp.wav", StereoWav(Ramp(100)));
    const int loop = Load("sound/hum.wav", StereoWav(Constant(100, 1000)));
    const int idle = Load("sound/idle.wav", StereoWav(Constant(100, 7)));
    SndPlay(once, SndPlayOnce, 1);
    SndPlay(loop, SndPlayLoop, 1);
    EXPECT_EQ(LeftOf(Pull(40)).back(), 1040);
    for (int sound : {once, loop, idle}) EXPECT_EQ(SndFree(sound, SndFreeAfterPlaying), 0);
    for (int sound : {once, loop, idle}) EXPECT_EQ(SndGetLength(sound), -1);
    EXPECT_EQ(SndFree(once, SndFreeAfterPlaying), -1);
    const std::vector<int> rest = LeftOf(Pull(80));
    EXPECT_EQ(rest.front(), 41) << "the once-play goes on, the loop stopped";
    EXPECT_EQ(rest[59], 100);
    EXPECT_EQ(rest[60], 0) << "and nothing sounds after its end";
    EXPECT_GE(Load("sound/next.wav", StereoWav(Constant(10, 1))), 1);
    EXPECT_EQ(Pull(10), std::vector<int16_t>(20, 0));
}

TEST_P(SoundPlayTest, PlayWithoutFromStartResumesWhereStopCutIt) {
    const int sound = Load("sound/ramp.wav", StereoWav(Ramp(100)));
    SndPlay(sound, SndPlayOnce, 1);
    Pull(40);
    SndStop(sound);
    SndPlay(sound, SndPlayOnce, 0);
    EXPECT_EQ(LeftOf(Pull(1)).front(), 41);
    SndStop(sound);
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_EQ(LeftOf(Pull(1)).front(), 1);
}

TEST_F(SoundTest, PullingSilenceAndBadArguments) {
    EXPECT_EQ(Pull(300), std::vector<int16_t>(600, 0)) << "nothing playing mixes to silence";
    EXPECT_EQ(SndPullSamples(nullptr, 0), 0);
    EXPECT_EQ(SndPullSamples(nullptr, 16), -1);
    int16_t out[2] = {};
    EXPECT_EQ(SndPullSamples(out, -1), -1);
}

// A silenced mixer gives silence but its plays go on: heard again, a sound is where it would have been, whether
// it is whole or streamed. The kit's end makes it heard for the next start.
TEST_P(SoundPlayTest, SilencedPlaysAdvanceUnheard) {
    const int sound = Load("sound/ramp.wav", StereoWav(Ramp(1000)));
    SndPlay(sound, SndPlayOnce, 1);
    EXPECT_EQ(LeftOf(Pull(100)).front(), 1);
    SndSilence(1);
    EXPECT_EQ(Pull(200), std::vector<int16_t>(400, 0));
    SndSilence(0);
    EXPECT_EQ(LeftOf(Pull(1)).front(), 301) << "the play went on while unheard";
    SndSilence(1);
    SoundStop();
    SoundStart();
    const int again = Load("sound/ramp2.wav", StereoWav(Ramp(1000)));
    SndPlay(again, SndPlayOnce, 1);
    EXPECT_EQ(LeftOf(Pull(1)).front(), 1) << "a new kit is heard";
}

// The first frame where two pulls differ, or -1.
long FirstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return static_cast<long>(i / 2);
    }
    return -1;
}

// A looping play through its loop point twice, much longer than a stream's ring, pulled from the whole decoded
// sound and from the same file streamed.
TEST_F(SoundTest, StreamedLoopsMatchTheWholeDecodedSoundSampleForSample) {
    folder_.CopyFromSource("tests/fixtures/left_tone.mp3");
    std::vector<float> chord(66150 * 2);
    for (size_t i = 0; i < chord.size(); ++i)
        chord[i] = static_cast<float>(0.3 * std::sin(i * 0.013) + 0.2 * std::sin(i * 0.0021 + (i & 1)));
    std::vector<int16_t> ramp22k;
    for (int i = 0; i < 30000; ++i) ramp22k.insert(ramp22k.end(), {static_cast<int16_t>(i), static_cast<int16_t>(-i)});
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        int loopStartMs;
    } cases[] = {
        {"Ogg Vorbis at 44.1 kHz, converted", "sound/chord.ogg", EncodeOggVorbis(chord, 2, 44100), 700},
        {"mono Ogg Vorbis at the mix rate", "sound/mono.ogg", EncodeOggVorbis(chord, 1, SndMixRate), 333},
        {"MP3", "sound/tone.mp3", folder_.ReadFile("tests/fixtures/left_tone.mp3"), 101},
        {"WAV at 22.05 kHz, converted", "sound/ramp.wav", Riff(Fmt(1, 2, 22050, 16) + Chunk("data", Pcm16(ramp22k))),
         517},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<int16_t> pulled[2];
        for (const bool streamed : {false, true}) {
            SetStreamingThreshold(streamed ? 0 : -1);
            // The streamed load reads a copy, so that it never finds the whole decoded sound kept for the file.
            const int sound = Load(streamed ? "streamed/" + row.file : row.file, row.bytes);
            ASSERT_GE(sound, 1);
            SndSetLoopStart(row.loopStartMs, sound);
            SndPlay(sound, SndPlayLoop, 1);
            pulled[streamed] = Pull(SndGetLength(sound) * 2 + 150000);
            SndFree(sound, 0);
        }
        EXPECT_EQ(FirstDifference(pulled[0], pulled[1]), -1);
        EXPECT_GT(Rms(pulled[1], 0), 1000.0);
    }
    SetStreamingThreshold(StreamedSoundMinFrames);
    EXPECT_EQ(SndDryMixes(), 0);
}

// The sounds of a folder, or one sound, decoded in the background play as a fresh decoding of their files does,
// whenever their loads come: short Ogg Vorbis sounds as decoded, a long one streamed, a WAV as read, one rewritten
// after the preload as it is now; a file that is no sound still fails at its load with its line.
TEST_F(SoundTest, PreloadedSoundsPlayAsTheyAre) {
    constexpr int LongFrames = 6000;
    SetStreamingThreshold(LongFrames - 1);
    const std::string tone = EncodeOggVorbis(LeftSine(2000, SndMixRate, 440.0), 2, SndMixRate);
    const std::string otherTone = EncodeOggVorbis(LeftSine(1500, SndMixRate, 660.0), 2, SndMixRate);
    const struct {
        const char* file;
        std::string bytes;
        int frames;
    } sounds[] = {
        {"sound/tone.ogg", tone, 2000},
        {"sound/mono.ogg", EncodeOggVorbis(LeftSine(1000, SndMixRate, 330.0), 1, SndMixRate), 1000},
        {"sound/long.ogg", EncodeOggVorbis(LeftSine(LongFrames, SndMixRate, 220.0), 2, SndMixRate), LongFrames},
        {"sound/ramp.wav", StereoWav(Ramp(500)), 500},
    };
    const auto played = [](const char* file, int frames) {
        const int sound = SndLoad(file, 3, -1);
        SndPlay(sound, SndPlayOnce, 1);
        std::vector<int16_t> out = Pull(frames);
        SndFree(sound, 0);
        return out;
    };
    // A copy of the bytes under a name of its own is decoded afresh: nothing is kept for it yet.
    const auto playedAfresh = [&](const std::string& file, const std::string& bytes, int frames) {
        const std::string copy = "fresh/" + file;
        folder_.WriteFile(copy, bytes);
        return played(copy.c_str(), frames);
    };
    std::vector<std::vector<int16_t>> fresh;
    for (const auto& sound : sounds) {
        folder_.WriteFile(sound.file, sound.bytes);
        fresh.push_back(playedAfresh(sound.file, sound.bytes, sound.frames));
        EXPECT_GT(Rms(fresh.back(), 0), 100.0) << sound.file;
    }
    folder_.WriteFile("sound/broken.mp3", std::string(4096, '\0'));
    folder_.WriteFile("sound/notes.txt", "not a sound");
    for (int preloads = 0; preloads < 2; ++preloads) {
        SCOPED_TRACE(preloads == 0 ? "while the preloader runs" : "after a second preload, one by one");
        if (preloads == 0) {
            EXPECT_EQ(SndPreload("sound"), 0);
        } else {
            for (const auto& sound : sounds) EXPECT_EQ(SndPreloadSound(sound.file), 0);
            EXPECT_EQ(SndPreloadSound("sound/broken.mp3"), 0);
        }
        for (size_t i = 0; i < std::size(sounds); ++i) {
            EXPECT_EQ(FirstDifference(played(sounds[i].file, sounds[i].frames), fresh[i]), -1) << sounds[i].file;
        }
        EXPECT_TRUE(PrintsOneLineWith([] { EXPECT_EQ(SndLoad("sound/broken.mp3", 3, -1), -1); }, {"broken.mp3"}));
    }
    EXPECT_EQ(SndPreloadSound(nullptr), -1);
    folder_.WriteFile("sound/tone.ogg", otherTone);
    const std::vector<int16_t> rewritten = played("sound/tone.ogg", 1500);
    EXPECT_NE(FirstDifference(rewritten, std::vector<int16_t>(fresh[0].begin(), fresh[0].begin() + 3000)), -1);
    EXPECT_EQ(FirstDifference(rewritten, playedAfresh("sound/rewritten_tone.ogg", otherTone, 1500)), -1);
    EXPECT_EQ(SndPreload(nullptr), -1);
    EXPECT_EQ(SndPreload("no-such-folder"), 0);
    SetStreamingThreshold(StreamedSoundMinFrames);
}

// The file's bytes stay with the stream; a stream whose decoding falls behind is silent for the frames it
// lacks, says so in the count, and goes on from the very frame it stopped at. Only a sound longer than the
// threshold is streamed: one exactly as long is decoded whole, and holding the decoder does not touch it.
TEST_F(SoundTest, AStreamOutlivesItsFileAndADryOneWaitsInSilence) {
    constexpr int Frames = 100000;
    constexpr int RingFrames = SndMixRate;
    const struct {
        const char* name;
        const char* file;
        int64_t threshold;
        bool streamed;
    } cases[] = {
        {"one frame over the threshold", "sound/over.wav", Frames - 1, true},
        {"exactly the threshold", "sound/exact.wav", Frames, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SetStreamingThreshold(row.threshold);
        const int sound = Load(row.file, StereoWav(Ramp(Frames)));
        ASSERT_GE(sound, 1);
        std::filesystem::remove(folder_.Path() / row.file);
        const int dryBefore = SndDryMixes();
        SndPlay(sound, SndPlayOnce, 1);
        std::vector<int> left = LeftOf(Pull(10));
        EXPECT_EQ(left.back(), 10);

        HoldStreamDecoding(true);
        left = LeftOf(Pull(RingFrames + 1000));
        HoldStreamDecoding(false);
        const auto lastPlayed = std::find(left.begin(), left.end(), 0) - 1;
        EXPECT_EQ(left.front(), 11);
        if (row.streamed) {
            ASSERT_GT(lastPlayed - left.begin(), 1000) << "what was decoded ahead still plays";
            EXPECT_EQ(std::count(lastPlayed + 1, left.end(), 0), left.end() - lastPlayed - 1) << "then silence";
            EXPECT_GT(SndDryMixes(), dryBefore);
        } else {
            EXPECT_EQ(lastPlayed + 1, left.end()) << "no silence";
            EXPECT_EQ(SndDryMixes(), dryBefore);
        }
        EXPECT_EQ(LeftOf(Pull(1)).front(), static_cast<int16_t>(*lastPlayed + 1));
        SndFree(sound, 0);
    }
    SetStreamingThreshold(StreamedSoundMinFrames);
}

// Music is read from its file as it plays, not held in memory: a file removed meanwhile still plays whole (the open
// file keeps it), and one cut short plays what is left of it, then silence, without stalling the mix.
TEST_F(SoundTest, AStreamReadsItsFileAsItPlays) {
    constexpr int Frames = 6 * SndMixRate;
    std::vector<float> noise(static_cast<size_t>(Frames) * 2);
    uint32_t seed = 1;
    for (float& sample : noise) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<float>(seed >> 8) / float(1 << 24) - 0.5f;
    }
    const std::string ogg = EncodeOggVorbis(noise, 2, SndMixRate, 1.0f);
    ASSERT_GT(ogg.size(), 300000u) << "much more than opening the file reads of it";
    SetStreamingThreshold(-1);
    const int whole = Load("sound/whole.ogg", ogg);
    SndPlay(whole, SndPlayOnce, 1);
    const std::vector<int16_t> expected = Pull(Frames + 1000);
    SndFree(whole, 0);

    SetStreamingThreshold(0);
    const std::filesystem::path file = folder_.Path() / "sound/music.ogg";
    const struct {
        const char* name;
        std::function<void()> change;
        bool playsWhole;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(file); }, true},
        {"cut to half its size", [&] { std::filesystem::resize_file(file, ogg.size() / 2); }, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const int sound = Load("sound/music.ogg", ogg);
        ASSERT_GE(sound, 1);
        HoldStreamDecoding(true);
        SndPlay(sound, SndPlayOnce, 1);
        row.change();
        HoldStreamDecoding(false);
        const std::vector<int16_t> pulled = Pull(Frames + 1000);
        SndFree(sound, 0);
        if (row.playsWhole) {
            EXPECT_EQ(FirstDifference(pulled, expected), -1);
            continue;
        }
        const long cut = FirstDifference(pulled, expected);
        EXPECT_GT(cut, Frames / 10) << "the part still in the file plays as it was";
        EXPECT_LT(cut, Frames * 3 / 4);
        EXPECT_TRUE(std::all_of(pulled.begin() + static_cast<long>(Frames) * 3 / 2, pulled.end(),
                                [](int16_t sample) { return sample == 0; }))
            << "then silence";
    }
    EXPECT_EQ(SndDryMixes(), 0);
    SetStreamingThreshold(StreamedSoundMinFrames);
}

// SDL's disk driver stands in for a sound card: the mix reaches it through the audio callback. The driver waits
// a buffer's duration (1024 frames at 48 kHz) between buffers, as a card would, so the file grows at the pace of
// play however busy the machine is, and the device is closed as soon as enough has arrived.
TEST(SoundDevice, WhatThePlayPlaysReachesTheDevice) {
    constexpr std::uintmax_t Enough = 64 * 1024;
    constexpr int FrameBytes = 2 * sizeof(int16_t);
    TempFolder folder;
    const std::filesystem::path capture = folder.Path() / "capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "21", 1);
    SoundStart();
    folder.WriteFile("sound/hum.wav", StereoWav(Constant(48000, 1234)));
    const int sound = SndLoad("sound/hum.wav", 3, -1);
    SndPlay(sound, SndPlayLoop, 1);
    std::error_code error;
    for (int wait = 0; wait < 3000 && std::filesystem::file_size(capture, error) < Enough; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SoundStop();  // closes the device and with it the file, so its last frame is whole
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    const std::uintmax_t size = std::filesystem::file_size(capture, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_GE(size, Enough) << "the device received too little";
    EXPECT_EQ(size % FrameBytes, 0u);
    int16_t lastFrame[2] = {};
    std::ifstream file(capture, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(size / FrameBytes - 1) * FrameBytes);
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(lastFrame), sizeof lastFrame));
    EXPECT_EQ(lastFrame[0], 1234);
    EXPECT_EQ(lastFrame[1], 1234);
}

}  // namespace
