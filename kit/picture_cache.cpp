#include "kit/picture_cache.h"

#include <mutex>
#include <set>

#include "kit/background_queue.h"
#include "kit/kept_files.h"

namespace {

// Decoded pictures, in use or not, are kept up to this many bytes, the least recently loaded unused one let go
// first; the preloader keeps only what fits under it. That holds every picture of the game but one full-screen
// one (20.2 MB decoded in all): on the title, all but the results' (which is decoded at its switch), so that
// Start, the ranking and the game over all find their pictures ready. It bounds the game's memory on any screen,
// whatever was shown before.
constexpr size_t KeptPictureBytes = 20u << 20;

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

// Pictures asked for one by one, for a screen about to come: they stay, and the least recently loaded unused
// pictures go for them.
std::mutex WantedMutex;
std::set<std::string> Wanted;

bool TakeWanted(const std::string& path) {
    const std::lock_guard lock(WantedMutex);
    return Wanted.erase(path) != 0;
}

void Preload(const std::string& path) {
    const bool wanted = TakeWanted(path);
    std::string reason;
    // A picture that does not decode is reported when the game loads it.
    if (!KeptPictures().Obtain(path, reason, Decode)) return;
    if (wanted) {
        KeptPictures().Trim(KeptPictureBytes, Bytes, BoundCounts::All);
        return;
    }
    // Past the bound this one goes again, but the list goes on: the order is by file size, not by decoded
    // size, so a smaller picture further down (a stage's field) may still fit.
    KeptPictures().ForgetIfOver(path, KeptPictureBytes, Bytes, BoundCounts::All);
}

BackgroundQueue& Preloader() {
    KeptPictures();  // made first so that it outlives the preloader's thread at exit
    static BackgroundQueue preloader(Preload);
    return preloader;
}

}  // namespace

PicturePixels LoadCachedPicture(const std::string& path, std::string& reason) {
    PicturePixels pixels = KeptPictures().Obtain(path, reason, Decode);
    KeptPictures().Trim(KeptPictureBytes, Bytes, BoundCounts::All);
    return pixels;
}

void PreloadPictures(const std::string& folder) {
    // Smallest files first: the many sprites and overlays of a stage before the full-screen pictures, of
    // which only those that fit the bound are kept.
    Preloader().Add(FilesBySize(folder, {".png"}));
}

void PreloadPicture(const std::string& path) {
    {
        const std::lock_guard lock(WantedMutex);
        Wanted.insert(path);
    }
    Preloader().Add({path});
}

void ClearPictureCache() {
    Preloader().Stop();
    KeptPictures().Clear();
    const std::lock_guard lock(WantedMutex);
    Wanted.clear();
}
