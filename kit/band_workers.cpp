#include "kit/band_workers.h"

BandWorkers::BandWorkers(int helpers) {
    for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { Serve(); });
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void BandWorkers::Run(int bands, const std::function<void(int)>& drawBand) {
    {
        std::lock_guard lock(mutex_);
        job_ = &drawBand;
        jobBands_ = bands;
        nextBand_ = 1;
        running_ = bands - 1;
        ++generation_;
    }
    started_.notify_all();
    drawBand(0);
    std::unique_lock lock(mutex_);
    // A band no helper has taken yet is drawn here: the frame waits only for a helper already drawing, never for
    // one the system has not run yet.
    DrawUnclaimedBands(lock);
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
}

void BandWorkers::DrawUnclaimedBands(std::unique_lock<std::mutex>& lock) {
    while (job_ != nullptr && nextBand_ < jobBands_) {
        const int band = nextBand_++;
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        job(band);
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}

void BandWorkers::Serve() {
    unsigned seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        started_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        DrawUnclaimedBands(lock);
    }
}
