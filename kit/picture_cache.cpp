#include "kit/picture_cache.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The preloading thread yields to the game's own threads: a frame of the title never waits for it.
constexpr int PreloadNiceness = 10;

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds

    bool operator==(const FileIdentity&) const = default;
};

bool Identify(const std::string& path, FileIdentity& identity, std::string& reason) {
    struct stat status{};
    if (stat(path.c_str(), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    identity = {status.st_dev, status.st_ino, status.st_size,
                int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
    return true;
}

struct Entry {
    FileIdentity identity;
    PicturePixels pixels;
    bool decoding = false;
};

struct Cache {
    std::mutex mutex;
    std::condition_variable decoded;  // an entry has finished decoding
    std::condition_variable queued;
    std::map<std::string, Entry> entries;
    std::deque<std::string> queue;
    std::thread preloader;
    bool stopping = false;
    bool enabled = true;
};

Cache& Pictures() {
    static Cache cache;
    return cache;
}

// With the cache locked: the entry for `path` decoded, from the cache when the file is the one decoded before.
// The lock is let go while decoding, so other loads and the preloader go on meanwhile.
PicturePixels Obtain(Cache& cache, std::unique_lock<std::mutex>& lock, const std::string& path, std::string& reason) {
    for (;;) {
        FileIdentity identity;
        if (!Identify(path, identity, reason)) {
            cache.entries.erase(path);
            return nullptr;
        }
        auto found = cache.entries.find(path);
        if (found != cache.entries.end() && found->second.decoding) {
            cache.decoded.wait(lock);
            continue;
        }
        if (found != cache.entries.end() && found->second.identity == identity) return found->second.pixels;
        Entry& entry = cache.entries[path];
        entry.decoding = true;
        lock.unlock();
        auto image = std::make_shared<PngImage>();
        const bool ok = DecodePng(path.c_str(), *image, reason);
        lock.lock();
        entry.decoding = false;
        cache.decoded.notify_all();
        if (!ok) {
            cache.entries.erase(path);
            return nullptr;
        }
        entry.identity = identity;
        entry.pixels = std::move(image);
        return entry.pixels;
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
        Obtain(cache, lock, path, reason);  // a picture that does not decode is reported when the game loads it
    }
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
    return Obtain(cache, lock, path, reason);
}

void PreloadPictures(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        if (file.path().extension() == ".png") paths.push_back(file.path().string());
    }
    // Sorted, so the order of a run never depends on how the folder lists its files.
    std::sort(paths.begin(), paths.end());
    Cache& cache = Pictures();
    const std::lock_guard lock(cache.mutex);
    if (!cache.enabled) return;
    cache.queue.insert(cache.queue.end(), paths.begin(), paths.end());
    if (!cache.preloader.joinable()) cache.preloader = std::thread(RunPreloader);
    cache.queued.notify_one();
}

void ClearPictureCache() {
    Cache& cache = Pictures();
    {
        const std::lock_guard lock(cache.mutex);
        cache.stopping = true;
        cache.queue.clear();
        cache.queued.notify_one();
    }
    if (cache.preloader.joinable()) cache.preloader.join();
    const std::lock_guard lock(cache.mutex);
    cache.stopping = false;
    cache.entries.clear();
}

void SetPictureCacheEnabled(bool enabled) {
    ClearPictureCache();
    const std::lock_guard lock(Pictures().mutex);
    Pictures().enabled = enabled;
}
