// Decoding a full-screen PNG picture with an alpha channel, as a scene's background and overlays are loaded.

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kit/kit.h"
#include "kit/png_image.h"
#include "tests/support/png_files.h"

namespace {

// Smooth shading with fine detail and soft transparency, so the compressor works as on drawn art.
std::vector<uint32_t> ArtLikePicture(int width, int height) {
    std::vector<uint32_t> pixels;
    uint32_t noise = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const uint32_t grain = (noise >> 16) & 7;
            const uint32_t alpha = (x / 40 + y / 40) % 5 == 0 ? 128 : 255;
            pixels.push_back(alpha << 24 | ((x * 255 / width) ^ grain) << 16 | ((y * 255 / height) + grain) << 8 |
                             ((x + y) & 0xFF));
        }
    }
    return pixels;
}

class FullScreenPng {
public:
    FullScreenPng() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floeward-png-XXXXXX").string();
        // The folder is removed at the end, so it must be a fresh one of our own.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a folder for the picture");
        folder_ = pattern;
        path_ = (folder_ / "screen.png").string();
        fixtures::WriteArgbPng(path_, KitScreenWidth, KitScreenHeight, ArtLikePicture(KitScreenWidth, KitScreenHeight));
    }
    ~FullScreenPng() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        std::filesystem::remove(folder_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

void BM_DecodeFullScreenPng(benchmark::State& state) {
    static const FullScreenPng picture;
    PngImage image;
    std::string reason;
    for (auto _ : state) {
        if (!DecodePng(picture.Path().c_str(), image, reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(image.premultiplied.data());
    }
    state.counters["megapixels/s"] =
        benchmark::Counter(double(KitScreenWidth) * KitScreenHeight * state.iterations() / 1e6,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeFullScreenPng)->Unit(benchmark::kMillisecond);

}  // namespace
