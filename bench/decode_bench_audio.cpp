// Loading a minute of Ogg Vorbis music, as the title and stage music are loaded: the whole file decoded and
// brought to the mixer's rate before the scene's first frame. Also the two halves of that work apart.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/sound_decoders.h"
#include "tests/support/vorbis_fixture.h"

namespace {

constexpr int MusicSeconds = 60;
constexpr int MusicRate = 44100;

// Chords with a beat and a little noise, so the encoder works as hard as it would on real music.
std::vector<float> MusicLikeSignal() {
    const int frames = MusicSeconds * MusicRate;
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / MusicRate;
        const double chord = std::sin(2 * M_PI * 220 * t) + 0.6 * std::sin(2 * M_PI * 277.2 * t) +
                             0.5 * std::sin(2 * M_PI * 329.6 * t) + 0.3 * std::sin(2 * M_PI * 880 * t);
        const double beat = std::exp(-8.0 * std::fmod(t, 0.5));
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.05;
        samples[static_cast<size_t>(i) * 2] = static_cast<float>(0.2 * chord * (0.5 + 0.5 * beat) + hiss);
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(0.2 * chord * (1.0 - 0.4 * beat) - hiss);
    }
    return samples;
}

// Encoded once for every benchmark of the run, and removed when the run ends.
class MinuteOfMusic {
public:
    MinuteOfMusic() {
        bytes_ = EncodeOggVorbis(MusicLikeSignal(), 2, MusicRate);
        path_ = std::filesystem::temp_directory_path() / ("floeward-bench-" + std::to_string(::getpid()) + ".ogg");
        std::ofstream(path_, std::ios::binary) << bytes_;
    }
    ~MinuteOfMusic() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& Bytes() const { return bytes_; }
    std::string Path() const { return path_.string(); }

private:
    std::string bytes_;
    std::filesystem::path path_;
};

const MinuteOfMusic& Music() {
    static const MinuteOfMusic music;
    return music;
}

void BM_SndLoadMinuteOfOggVorbis(benchmark::State& state) {
    const std::string path = Music().Path();
    for (auto _ : state) {
        const int sound = SndLoad(path.c_str(), 3, -1);
        if (sound < 1) {
            state.SkipWithError("the music did not load");
            break;
        }
        benchmark::DoNotOptimize(SndGetLength(sound));
        SndFree(sound, 0);
    }
    state.counters["audio_seconds_per_second"] =
        benchmark::Counter(MusicSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SndLoadMinuteOfOggVorbis)->Unit(benchmark::kMillisecond);

void BM_DecodeMinuteOfOggVorbis(benchmark::State& state) {
    const std::string& bytes = Music().Bytes();
    for (auto _ : state) {
        DecodedAudio audio;
        std::string why;
        const bool ok = DecodeOggVorbis(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), audio, why);
        if (!ok) {
            state.SkipWithError(why.c_str());
            break;
        }
        benchmark::DoNotOptimize(audio.samples.data());
    }
}
BENCHMARK(BM_DecodeMinuteOfOggVorbis)->Unit(benchmark::kMillisecond);

void BM_ResampleMinuteTo48k(benchmark::State& state) {
    DecodedAudio audio;
    audio.channels = 2;
    audio.rate = MusicRate;
    audio.samples = MusicLikeSignal();
    for (auto _ : state) {
        const std::vector<int16_t> mixed = ToMixFormat(audio);
        benchmark::DoNotOptimize(mixed.data());
    }
}
BENCHMARK(BM_ResampleMinuteTo48k)->Unit(benchmark::kMillisecond);

}  // namespace
