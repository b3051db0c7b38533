#pragma once
// Inside the kit: threads that draw bands of a frame while the calling thread draws the first; a band no helper has
// taken by then, the calling thread draws too.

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
    // Calls drawBand(0) on this thread and drawBand(1 .. bands - 1) once each, on helpers or on this thread
    // (each band on one thread), and returns when all are done.
    void Run(int bands, const std::function<void(int)>& drawBand);

private:
    void Serve();
    // Draws bands of the current job until none is left to take; `lock` holds mutex_.
    void DrawUnclaimedBands(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    int jobBands_ = 0;
    int nextBand_ = 0;  // the first band nobody has taken
    unsigned generation_ = 0;  // counts jobs, so a helper wakes once for each
    int running_ = 0;  // bands other than the first not yet drawn
    bool stopping_ = false;
};
