#include "kit/picture_cache.h"

#include <atomic>

#include "kit/background_queue.h"
#include "kit/kept_files.h"

namespace {

// Pictures no handle uses are kept up to this many bytes, the least recently loaded let go first; the preloader
// keeps only what fits under it. That holds every picture but the four full-screen ones of the title, the
// results and the game over (11.0 MB decoded: the stages' pictures, the ranking's full-screen one and the
// menus'), so that both ways out of the title find their pictures ready, and keeps the game's memory near what
// its current screen needs (the results' and the game over's pictures are decoded at their switch).
constexpr size_t KeptUnusedBytes = 12u << 20;

size_t Bytes(const PngImage& image) {
    return (image.premultiplied.size() + image.straight.size()) * sizeof(uint32_t);
}

std::shared_ptr<const PngImage> Decode(const std::string& path, std::string& reason) {
    auto image = std::make_shared<PngImage>();
    if (!DecodePng(path.c_str(), *image, reason)) return nullptr;
    // A translucent picture's own colours serve only opaque draws of it, which the game makes of opaque
    // pictures alone: the drawing code decodes them again should one come.
    if (image->translucent) std::vector<uint32_t>().swap(image->straight);
    return image;
}

SharedKeptFiles<PngImage>& KeptPictures() {
    static SharedKeptFiles<PngImage> kept;
    return kept;
}

std::atomic<bool> CacheEnabled{true};

void Preload(const std::string& path) {
    std::string reason;
    // A picture that does not decode is reported when the game loads it.
    if (!KeptPictures().Obtain(path, reason, Decode)) return;
    // Past the bound this one goes again, but the list goes on: the order is by file size, not by decoded
    // size, so a smaller picture further down (a stage's field) may still fit.
    KeptPictures().ForgetIfOver(path, KeptUnusedBytes, Bytes);
}

BackgroundQueue& Preloader() {
    KeptPictures();  // made first so that it outlives the preloader's thread at exit
    static BackgroundQueue preloader(Preload);
    return preloader;
}

}  // namespace

PicturePixels LoadCachedPicture(const std::string& path, std::string& reason) {
    if (!CacheEnabled) return Decode(path, reason);
    PicturePixels pixels = KeptPictures().Obtain(path, reason, Decode);
    KeptPictures().Trim(KeptUnusedBytes, Bytes);
    return pixels;
}

void PreloadPictures(const std::string& folder) {
    // Smallest files first: the many sprites and overlays of a stage before the full-screen pictures, of
    // which only those that fit the bound are kept.
    if (CacheEnabled) Preloader().Add(FilesBySize(folder, {".png"}));
}

void ClearPictureCache() {
    Preloader().Stop();
    KeptPictures().Clear();
}

void SetPictureCacheEnabled(bool enabled) {
    ClearPictureCache();
    CacheEnabled = enabled;
}
