#include "kit/band_workers.h"

BandWorkers::BandWorkers(int helpers) {
    for (int band = 1; band <= helpers; ++band) threads_.emplace_back([this, band] { Serve(band); });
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
        running_ = bands - 1;
        ++generation_;
    }
    started_.notify_all();
    drawBand(0);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
}

void BandWorkers::Serve(int band) {
    unsigned seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        started_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        if (band >= jobBands_) continue;
        const std::function<void(int)>& job = *job_;
        lock.unlock();
        job(band);
        lock.lock();
        if (--running_ == 0) finished_.notify_one();
    }
}
