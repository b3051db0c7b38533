#include "kit/picture_cache.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "kit/kept_files.h"

namespace {

// The preloading thread yields to the game's own threads: a frame of the title never waits for it.
constexpr int PreloadNiceness = 10;
// Pictures no handle uses are kept up to this many bytes, the least recently loaded let go first; the preloader
// keeps only what fits under it. That holds the pictures of a stage besides a full-screen picture or two, and keeps the game's
// memory near what its current screen needs.
constexpr size_t KeptUnusedBytes = 10u << 20;

size_t Bytes(const PngImage& image) {
    return (image.premultiplied.size() + image.straight.size()) * sizeof(uint32_t);
}

struct Cache {
    std::mutex mutex;
    std::condition_variable decoded;  // a picture has finished decoding
    std::condition_variable queued;
    KeptFiles<PngImage> kept;
    std::set<std::string> decoding;
    std::deque<std::string> queue;
    std::thread preloader;
    bool stopping = false;
    bool enabled = true;

    // A program that ends without KitEnd still lets its preloader finish cleanly.
    ~Cache() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            queued.notify_one();
        }
        if (preloader.joinable()) preloader.join();
    }
};

Cache& Pictures() {
    static Cache cache;
    return cache;
}

// With the cache locked: the picture at `path`, from the cache when the file is the one decoded before. The
// lock is let go while decoding, so other loads and the preloader go on meanwhile.
PicturePixels Obtain(Cache& cache, std::unique_lock<std::mutex>& lock, const std::string& path, std::string& reason) {
    for (;;) {
        FileIdentity identity;
        if (!IdentifyFile(path, identity, reason)) {
            cache.kept.Forget(path);
            return nullptr;
        }
        if (cache.decoding.count(path) != 0) {
            cache.decoded.wait(lock);
            continue;
        }
        if (PicturePixels kept = cache.kept.Find(path, identity)) return kept;
        cache.decoding.insert(path);
        lock.unlock();
        auto image = std::make_shared<PngImage>();
        const bool ok = DecodePng(path.c_str(), *image, reason);
        // A translucent picture's own colours serve only opaque draws of it, which the game makes of opaque
        // pictures alone: the drawing code decodes them again should one come.
        if (ok && image->translucent) std::vector<uint32_t>().swap(image->straight);
        lock.lock();
        cache.decoding.erase(path);
        cache.decoded.notify_all();
        if (!ok) {
            cache.kept.Forget(path);
            return nullptr;
        }
        cache.kept.Keep(path, identity, image);
        return image;
    }
}

void RunPreloader() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), PreloadNiceness);
    Cache& cache = Pictures();
    std::unique_lock lock(cache.mutex);
    for (;;) {
        cache.queued.wait(lock, [&] { return cache.stopping || !cache.queue.empty(); });
        if (cache.stopping) return;
        const std::string path = std::move(cache.queue.front());
        cache.queue.pop_front();
        std::string reason;
        // A picture that does not decode is reported when the game loads it.
        if (!Obtain(cache, lock, path, reason)) continue;
        // Past the bound this one goes again, but the list goes on: the order is by file size, not by decoded
        // size, so a smaller picture further down (a stage's field) may still fit.
        if (cache.kept.UnusedBytes(Bytes) > KeptUnusedBytes) cache.kept.Forget(path);
    }
}

void StopPreloader(Cache& cache) {
    {
        const std::lock_guard lock(cache.mutex);
        cache.stopping = true;
        cache.queue.clear();
        cache.queued.notify_one();
    }
    if (cache.preloader.joinable()) cache.preloader.join();
    const std::lock_guard lock(cache.mutex);
    cache.stopping = false;
}

}  // namespace

PicturePixels LoadCachedPicture(const std::string& path, std::string& reason) {
    Cache& cache = Pictures();
    std::unique_lock lock(cache.mutex);
    if (!cache.enabled) {
        lock.unlock();
        auto image = std::make_shared<PngImage>();
        if (!DecodePng(path.c_str(), *image, reason)) return nullptr;
        return image;
    }
    PicturePixels pixels = Obtain(cache, lock, path, reason);
    cache.kept.Trim(KeptUnusedBytes, Bytes);
    return pixels;
}

void PreloadPictures(const std::string& folder) {
    std::vector<std::pair<uintmax_t, std::string>> files;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        if (file.path().extension() == ".png") files.emplace_back(file.file_size(error), file.path().string());
    }
    // Smallest files first: the many sprites and overlays of a stage before the full-screen pictures, of
    // which only those that fit the bound are kept. Name breaks ties, so the order never depends on how the
    // folder lists its files.
    std::sort(files.begin(), files.end());
    Cache& cache = Pictures();
    const std::lock_guard lock(cache.mutex);
    if (!cache.enabled) return;
    for (auto& [size, path] : files) cache.queue.push_back(std::move(path));
    if (!cache.preloader.joinable()) cache.preloader = std::thread(RunPreloader);
    cache.queued.notify_one();
}

void ClearPictureCache() {
    Cache& cache = Pictures();
    StopPreloader(cache);
    const std::lock_guard lock(cache.mutex);
    cache.kept.Clear();
}

void SetPictureCacheEnabled(bool enabled) {
    ClearPictureCache();
    const std::lock_guard lock(Pictures().mutex);
    Pictures().enabled = enabled;
}
