#pragma once
// Inside the kit: threads that each draw one band of a frame while the calling thread draws the first.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
public:
    // `helpers` threads besides the caller's.
    explicit BandWorkers(int helpers);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int Helpers() const { return static_cast<int>(threads_.size()); }
    // Calls drawBand(0) on this thread and drawBand(1 .. bands - 1) on helpers, and returns when all are done.
    // `bands` is at most Helpers() + 1.
    void Run(int bands, const std::function<void(int)>& drawBand);

private:
    void Serve(int band);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    int jobBands_ = 0;
    unsigned generation_ = 0;  // counts jobs, so a helper takes each one once
    int running_ = 0;
    bool stopping_ = false;
};
