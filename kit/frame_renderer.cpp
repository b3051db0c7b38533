#include "kit/frame_renderer.h"

#include <SDL.h>

#include <initializer_list>

#include "kit/frame_scaler.h"
#include "kit/kit.h"

// One renderer per window, its texture remade only when the size it holds changes (a placement below half the
// frame's size gets the frame halved first, as the CPU path does). No vertical sync: the frame loop paces the
// frames itself, and waiting for the display in the present would hold the loop's clock back.

namespace {

struct RendererState {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_Rect target{};
};

RendererState shown;

bool IsAccelerated(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

// An OpenGL renderer that runs on one of Mesa's software rasterizers (a machine without a GPU driver): SDL counts
// it as accelerated, but it scales on the CPU, and at more cost than the window surface's path (at 3840 x 2160,
// llvmpipe took 62 % of a core where the surface took 38 %).
bool DrawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is current once it is made. GL_RENDERER names the rasterizer.
    constexpr unsigned GlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString != nullptr ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
    if (name == nullptr) return false;
    for (const char* rasterizer : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (SDL_strstr(name, rasterizer) != nullptr) return true;
    }
    return false;
}

// The texture for a source of width x height, kept when it already has that size.
bool TextureFor(int width, int height) {
    if (shown.texture != nullptr && shown.textureWidth == width && shown.textureHeight == height) return true;
    if (shown.texture != nullptr) SDL_DestroyTexture(shown.texture);
    shown.texture =
        SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    shown.textureWidth = shown.texture != nullptr ? width : 0;
    shown.textureHeight = shown.texture != nullptr ? height : 0;
    return shown.texture != nullptr;
}

// Black, then the texture at its placement.
int DrawTexture() {
    SDL_SetRenderDrawColor(shown.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    if (SDL_RenderClear(shown.renderer) != 0) return -1;
    if (shown.texture == nullptr || shown.target.w == 0) return 0;
    return SDL_RenderCopy(shown.renderer, shown.texture, nullptr, &shown.target);
}

}  // namespace

bool FrameRendererStart(SDL_Window* window, bool softwareRasterizerToo) {
    FrameRendererStop();
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool isNamed = named != nullptr && named[0] != '\0';
    if (isNamed && SDL_strcasecmp(named, "software") == 0) return false;
    // SDL's choice among its accelerated renderers, or the one SDL_RENDER_DRIVER names.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) return false;
    if (!IsAccelerated(renderer) || (!isNamed && !softwareRasterizerToo && DrawsInSoftware(renderer))) {
        SDL_DestroyRenderer(renderer);
        return false;
    }
    shown.renderer = renderer;
    return true;
}

void FrameRendererStop() {
    if (shown.texture != nullptr) SDL_DestroyTexture(shown.texture);
    if (shown.renderer != nullptr) SDL_DestroyRenderer(shown.renderer);
    shown = RendererState{};
}

bool FrameRendererActive() { return shown.renderer != nullptr; }

void FrameRendererOutputSize(int& width, int& height) {
    width = 0;
    height = 0;
    if (shown.renderer == nullptr || SDL_GetRendererOutputSize(shown.renderer, &width, &height) != 0) {
        width = 0;
        height = 0;
    }
}

int FrameRendererShow(const uint32_t* pixels, int pitch, bool changed) {
    if (shown.renderer == nullptr || pixels == nullptr) return -1;
    int width = 0;
    int height = 0;
    FrameRendererOutputSize(width, height);
    const FramePlacement at = PlaceFrame(width, height);
    shown.target = SDL_Rect{at.x, at.y, at.width, at.height};
    if (at.width > 0) {
        const ScaleSource source = ReduceFrame({pixels, KitScreenWidth, KitScreenHeight, pitch}, at);
        const bool fresh = shown.textureWidth != source.width || shown.textureHeight != source.height;
        if (!TextureFor(source.width, source.height)) return -1;
        if ((changed || fresh) && SDL_UpdateTexture(shown.texture, nullptr, source.bits, source.pitch) != 0) return -1;
        const SDL_ScaleMode mode = at.wholeScale > 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
        if (fresh || mode != shown.scaleMode) SDL_SetTextureScaleMode(shown.texture, mode);
        shown.scaleMode = mode;
    }
    if (DrawTexture() != 0) return -1;
    SDL_RenderPresent(shown.renderer);
    return 0;
}

bool FrameRendererReadShown(uint32_t* into, int outputWidth, int outputHeight) {
    if (shown.renderer == nullptr || DrawTexture() != 0) return false;
    const SDL_Rect all{0, 0, outputWidth, outputHeight};
    if (SDL_RenderReadPixels(shown.renderer, &all, SDL_PIXELFORMAT_RGB888, into, outputWidth * 4) != 0) return false;
    for (size_t at = 0; at < static_cast<size_t>(outputWidth) * outputHeight; ++at) into[at] &= 0xFFFFFF;
    return true;
}
