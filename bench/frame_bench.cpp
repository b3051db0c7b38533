// A heavy frame of the action scene drawn through the kit, the same draw list through SDL2's own software
// renderer as the peer, and presenting a whole frame into a real window at the frame's size and scaled.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "kit/frame_scaler.h"
#include "kit/kit.h"
#include "os/window.h"
#include "tests/support/png_files.h"
#include "units/unit.h"

namespace {

constexpr int FieldLefts[] = {LeftFieldScreenX, RightFieldScreenX};
constexpr int BackHeight = 640;
// The ice scrolls a row every frame, as in the action scene, so no frame repeats the one before it.
int IceScroll(int64_t frame) { return static_cast<int>(frame % BackHeight); }
constexpr int SpriteSide = 50;
constexpr int SpriteCount = 1500;
constexpr int BossPictureWidth = 160;
constexpr int BossPictureHeight = 96;
constexpr int TextLines = 10;
constexpr int TextSize = 32;
constexpr int OverlayAlpha = 128;
constexpr const char* TextLine = "Stage 3  BOSS  x2  ボス 0123456789";

uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// A round sprite with a soft edge: opaque inside, fading out, transparent corners.
std::vector<uint32_t> RoundSprite(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / width * 2 - 1;
            const double dy = (y + 0.5) / height * 2 - 1;
            const double d = dx * dx + dy * dy;
            const int alpha = d < 0.7 ? 255 : d < 1.0 ? static_cast<int>((1.0 - d) / 0.3 * 255) : 0;
            pixels.push_back(Argb(alpha, 40 + x * 4, 200 - y * 2, 180));
        }
    }
    return pixels;
}

std::vector<uint32_t> Gradient(int width, int height, int alpha) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(Argb(alpha, 180 + x % 60, 220 - y % 90, 255));
    return pixels;
}

struct Sprite {
    int x, y;
};

// The same scattered positions for both renderers, some reaching past the screen's edges.
std::vector<Sprite> SpritePositions() {
    std::vector<Sprite> sprites;
    uint32_t state = 2463534242u;
    for (int i = 0; i < SpriteCount; ++i) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        sprites.push_back({static_cast<int>(state % (KitScreenWidth + SpriteSide)) - SpriteSide / 2,
                           static_cast<int>((state >> 12) % (KitScreenHeight + SpriteSide)) - SpriteSide / 2});
    }
    return sprites;
}

// The pictures of the frame, written once into a temporary folder for the whole run.
struct Pictures {
    std::filesystem::path folder;
    std::string back, sprite, boss, overlay;

    Pictures() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floeward-bench-XXXXXX").string();
        // The folder is removed at the end, so it must be a fresh one of our own.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a folder for the pictures");
        folder = pattern;
        back = (folder / "back.png").string();
        sprite = (folder / "sprite.png").string();
        boss = (folder / "boss.png").string();
        overlay = (folder / "overlay.png").string();
        fixtures::WriteArgbPng(back, FieldWidth, BackHeight, Gradient(FieldWidth, BackHeight, 255));
        fixtures::WriteArgbPng(sprite, SpriteSide, SpriteSide, RoundSprite(SpriteSide, SpriteSide));
        fixtures::WriteArgbPng(boss, BossPictureWidth, BossPictureHeight, RoundSprite(BossPictureWidth, BossPictureHeight));
        fixtures::WriteArgbPng(overlay, KitScreenWidth, KitScreenHeight, Gradient(KitScreenWidth, KitScreenHeight, 200));
    }
    ~Pictures() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const Pictures& BenchPictures() {
    static const Pictures pictures;
    return pictures;
}

void DrawKitFrame(int back, int sprite, int boss, int overlay, const std::vector<Sprite>& sprites, int scroll) {
    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(255, 255, 255), 1);
    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(100, 100, 100), 1);
    for (int left : FieldLefts) {
        GfxDrawImagePart(left, FieldScreenY, 0, BackHeight - scroll, FieldWidth, scroll, back, 0, 0);
        GfxDrawImagePart(left, FieldScreenY + scroll, 0, 0, FieldWidth, BackHeight - scroll, back, 0, 0);
    }
    for (const Sprite& at : sprites) GfxDrawImage(at.x, at.y, sprite, 1);
    for (int left : FieldLefts) {
        GfxSetClipArea(left, FieldScreenY, left + FieldWidth, FieldScreenY + FieldHeight);
        GfxDrawImage(left + FieldWidth - BossPictureWidth / 2, FieldScreenY + 20, boss, 1);
        GfxDrawImageStretched(left + 100, FieldScreenY + 300, left + 220, FieldScreenY + 500, sprite, 1);
    }
    GfxSetClipArea(0, 0, KitScreenWidth, KitScreenHeight);
    GfxSetBlendMode(1, OverlayAlpha);
    GfxDrawImage(0, 0, overlay, 1);
    GfxSetBlendMode(0, 0);
    TxtSetSize(TextSize);
    for (int line = 0; line < TextLines; ++line) TxtDraw(20, 100 + line * 50, TextLine, GfxColor(0, 0, 0), 0);
}

void BM_HeavyFrameKit(benchmark::State& state) {
    const Pictures& pictures = BenchPictures();
    if (KitInit() != 0) {
        state.SkipWithError("the kit did not start");
        return;
    }
    const int back = GfxLoadImage(pictures.back.c_str(), 0);
    const int sprite = GfxLoadImage(pictures.sprite.c_str(), 0);
    const int boss = GfxLoadImage(pictures.boss.c_str(), 0);
    const int overlay = GfxLoadImage(pictures.overlay.c_str(), 0);
    const std::vector<Sprite> sprites = SpritePositions();
    int64_t frame = 0;
    for (auto _ : state) {
        DrawKitFrame(back, sprite, boss, overlay, sprites, IceScroll(frame++));
        // Reading a pixel brings the back buffer up to date: the frame is drawn here, not only recorded.
        benchmark::DoNotOptimize(GfxGetPixel(500, 400));
    }
    KitEnd();
}
// Wall time, since the kit draws a large frame on every core; the CPU column adds up all of its threads.
BENCHMARK(BM_HeavyFrameKit)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();

struct SdlPeer {
    SDL_Surface* screen = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture *back = nullptr, *sprite = nullptr, *boss = nullptr, *overlay = nullptr, *glyphs = nullptr;

    static SDL_Texture* Texture(SDL_Renderer* renderer, std::vector<uint32_t> pixels, int width, int height) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_FreeSurface(surface);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return texture;
    }

    SdlPeer() {
        screen = SDL_CreateRGBSurfaceWithFormat(0, KitScreenWidth, KitScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
        if (!renderer) return;
        back = Texture(renderer, Gradient(FieldWidth, BackHeight, 255), FieldWidth, BackHeight);
        SDL_SetTextureBlendMode(back, SDL_BLENDMODE_NONE);
        sprite = Texture(renderer, RoundSprite(SpriteSide, SpriteSide), SpriteSide, SpriteSide);
        boss = Texture(renderer, RoundSprite(BossPictureWidth, BossPictureHeight), BossPictureWidth, BossPictureHeight);
        overlay = Texture(renderer, Gradient(KitScreenWidth, KitScreenHeight, 200), KitScreenWidth, KitScreenHeight);
        SDL_SetTextureAlphaMod(overlay, OverlayAlpha);
        // SDL has no text of its own: each character is a copy of a glyph-sized cell with alpha.
        glyphs = Texture(renderer, RoundSprite(TextSize / 2, TextSize), TextSize / 2, TextSize);
    }
    ~SdlPeer() {
        for (SDL_Texture* texture : {back, sprite, boss, overlay, glyphs})
            if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (screen) SDL_FreeSurface(screen);
    }

    void DrawFrame(const std::vector<Sprite>& sprites, int scroll) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderFillRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 100, 100, 100, 255);
        SDL_RenderFillRect(renderer, nullptr);
        for (int left : FieldLefts) {
            const SDL_Rect upperSource{0, BackHeight - scroll, FieldWidth, scroll};
            const SDL_Rect upper{left, FieldScreenY, FieldWidth, scroll};
            SDL_RenderCopy(renderer, back, &upperSource, &upper);
            const SDL_Rect lowerSource{0, 0, FieldWidth, BackHeight - scroll};
            const SDL_Rect lower{left, FieldScreenY + scroll, FieldWidth, BackHeight - scroll};
            SDL_RenderCopy(renderer, back, &lowerSource, &lower);
        }
        for (const Sprite& at : sprites) {
            const SDL_Rect target{at.x, at.y, SpriteSide, SpriteSide};
            SDL_RenderCopy(renderer, sprite, nullptr, &target);
        }
        for (int left : FieldLefts) {
            const SDL_Rect field{left, FieldScreenY, FieldWidth, FieldHeight};
            SDL_RenderSetClipRect(renderer, &field);
            const SDL_Rect bossAt{left + FieldWidth - BossPictureWidth / 2, FieldScreenY + 20, BossPictureWidth, BossPictureHeight};
            SDL_RenderCopy(renderer, boss, nullptr, &bossAt);
            const SDL_Rect stretched{left + 100, FieldScreenY + 300, 120, 200};
            SDL_RenderCopy(renderer, sprite, nullptr, &stretched);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderCopy(renderer, overlay, nullptr, nullptr);
        const int characters = static_cast<int>(SDL_strlen(TextLine));
        for (int line = 0; line < TextLines; ++line) {
            for (int i = 0; i < characters; ++i) {
                const SDL_Rect cell{20 + i * TextSize / 2, 100 + line * 50, TextSize / 2, TextSize};
                SDL_RenderCopy(renderer, glyphs, nullptr, &cell);
            }
        }
        SDL_RenderFlush(renderer);
    }
};

void BM_HeavyFrameSdlSoftwareRenderer(benchmark::State& state) {
    SdlPeer peer;
    if (!peer.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const std::vector<Sprite> sprites = SpritePositions();
    int64_t frame = 0;
    for (auto _ : state) {
        peer.DrawFrame(sprites, IceScroll(frame++));
        benchmark::DoNotOptimize(static_cast<uint32_t*>(peer.screen->pixels)[400 * KitScreenWidth + 500]);
    }
}
BENCHMARK(BM_HeavyFrameSdlSoftwareRenderer)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

LResult BenchWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// Presents into a window of the frame's size times the argument in percent: 100 keeps the back buffer in
// the window's own memory; 200 copies each pixel into a 2 x 2 block; 85 is filtered, as on a 1366 x 768 laptop.
// Needs a display (for example Xvfb with DISPLAY set, a screen of at least 2000 x 1600); skipped without one.
void BM_PresentFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100;
    static const bool registered = RegisterWindowClass("FloewardBench", BenchWindowProc);
    WindowHandle window = registered ? CreateGameWindow("FloewardBench", "Floeward bench",
                                                        static_cast<int>(KitScreenWidth * scale),
                                                        static_cast<int>(KitScreenHeight * scale))
                                     : nullptr;
    if (!window) {
        state.SkipWithError((std::string("no display to present to: ") + OsLastError()).c_str());
        return;
    }
    if (KitUseWindow(window) != 0 || KitInit() != 0) {
        state.SkipWithError("the kit did not start with the window");
        DestroyWindow(window);
        return;
    }
    GfxFillBox(0, 0, KitScreenWidth, KitScreenHeight, GfxColor(30, 90, 160), 1);
    int frame = 0;
    for (auto _ : state) {
        // One pixel changes, so that each frame is new and really sent (a still frame is not sent again).
        GfxFillBox(0, 0, 1, 1, GfxColor(frame++ & 0xFF, 0, 0), 1);
        if (GfxPresent() != 0) {
            state.SkipWithError("present failed");
            break;
        }
    }
    KitEnd();
    DestroyWindow(window);
}
// Scales in percent, by the wall clock: a scaled present shares its work among the kit's drawing threads.
void AtScales(benchmark::internal::Benchmark* bench, std::initializer_list<int> percents) {
    bench->ArgName("scale%")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->MeasureProcessCPUTime();
    for (int percent : percents) bench->Arg(percent);
}
BENCHMARK(BM_PresentFrame)->Apply([](benchmark::internal::Benchmark* bench) { AtScales(bench, {100, 200, 85}); });

// The kit's own share of a scaled present: the frame scaled into memory of the window's size, without the
// desktop's copy to the screen that BM_PresentFrame also counts.
void BM_ScaleFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100;
    const int width = static_cast<int>(KitScreenWidth * scale);
    const int height = static_cast<int>(KitScreenHeight * scale);
    if (KitInit() != 0) {
        state.SkipWithError("the kit did not start");
        return;
    }
    std::vector<uint32_t> frame = Gradient(KitScreenWidth, KitScreenHeight, 255);
    std::vector<uint32_t> target(static_cast<size_t>(width) * height);
    for (auto _ : state) {
        ScaleFrame(frame.data(), KitScreenWidth * 4, target.data(), width, height, width * 4, false);
        benchmark::DoNotOptimize(target.data());
    }
    KitEnd();
}
BENCHMARK(BM_ScaleFrame)->Apply([](benchmark::internal::Benchmark* bench) { AtScales(bench, {200, 85, 135, 270}); });

}  // namespace
