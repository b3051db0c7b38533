/*
 * Works through queued file paths on one thread that starts with the first Add and ends at Stop,
 * and lists a folder's files by size. The mutex guards the queue and the stop flag; it is let go
 * while a file is at work, so adding never waits for one.
 */
#include "kit/background_queue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

// Below the game's own threads: the frame loop and the drawing threads always come first.
constexpr int BackgroundNiceness = 10;

}  // namespace

BackgroundQueue::BackgroundQueue(std::function<void(const std::string& path)> work) : work_(std::move(work)) {}

// A program that ends without KitEnd still lets the thread finish cleanly.
BackgroundQueue::~BackgroundQueue() { Stop(); }

void BackgroundQueue::Add(std::vector<std::string> paths) {
    const std::lock_guard lock(mutex_);
    for (auto& path : paths) queue_.push_back(std::move(path));
    // After a Stop the joined thread is no longer joinable, so this starts a new one.
    if (!thread_.joinable()) thread_ = std::thread(&BackgroundQueue::Run, this);
    queued_.notify_one();
}

void BackgroundQueue::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        queued_.notify_one();
    }
    // Joined without the mutex, which Run needs to take again before it can see the flag.
    if (thread_.joinable()) thread_.join();
    const std::lock_guard lock(mutex_);
    stopping_ = false;
}

void BackgroundQueue::Run() {
    // On Linux a thread id here lowers that thread alone, not the whole process.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), BackgroundNiceness);
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work_(path);
        lock.lock();
    }
}

std::vector<std::string> FilesBySize(const std::string& folder, const std::vector<std::string>& extensions) {
    std::vector<std::pair<uintmax_t, std::string>> files;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
        const std::string extension = file.path().extension().string();
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) continue;
        const uintmax_t size = file.file_size(error);
        if (!error) files.emplace_back(size, file.path().string());
    }
    // Pairs compare by size, then by path: (10, b) comes before (20, a).
    std::sort(files.begin(), files.end());
    std::vector<std::string> paths;
    for (auto& [size, path] : files) paths.push_back(std::move(path));
    return paths;
}
