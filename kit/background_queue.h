#pragma once
// Inside the kit: a thread of its own that works through a queue of files in the order they came, at a lower
// priority than the game's threads, so that a frame never waits for it. The kit's caches use one each to decode
// the game's files before their first load.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BackgroundQueue {
public:
    explicit BackgroundQueue(std::function<void(const std::string& path)> work);
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    // Queues the paths behind those still waiting; the thread starts if it is not running.
    void Add(std::vector<std::string> paths);
    // Drops what is still queued and waits for the file at work, then ends the thread.
    void Stop();

private:
    void Run();

    std::function<void(const std::string&)> work_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::string> queue_;
    std::thread thread_;
    bool stopping_ = false;
};

// The files of `folder` whose names end in one of `extensions` (".png"), smallest first; the name breaks ties,
// so the order never depends on how the folder lists its files. Nothing when the folder cannot be read.
std::vector<std::string> FilesBySize(const std::string& folder, const std::vector<std::string>& extensions);
