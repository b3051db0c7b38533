#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kit/band_workers.h"

namespace {

// Whoever takes a band, each is drawn exactly once a job, and Run returns only when all are: bands of very
// uneven work, more bands than threads, a job of one band, and a job started at once after the last.
TEST(BandWorkersTest, EachBandIsDrawnOnceAJobWhoeverTakesIt) {
    for (const int helpers : {1, 3}) {
        BandWorkers workers(helpers);
        for (int job = 0; job < 300; ++job) {
            const int bands = job % 7 == 0 ? 1 : helpers + 1 + job % 3;
            std::vector<std::atomic<int>> drawn(static_cast<size_t>(bands));
            workers.Run(bands, [&](int band) {
                if ((band + job) % 5 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                drawn[static_cast<size_t>(band)].fetch_add(1);
            });
            for (int band = 0; band < bands; ++band) {
                ASSERT_EQ(drawn[static_cast<size_t>(band)].load(), 1)
                    << helpers << " helpers, job " << job << ", band " << band << " of " << bands;
            }
        }
    }
}

}  // namespace
