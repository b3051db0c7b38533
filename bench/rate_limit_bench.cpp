// What the rate limit costs a run sent while it counts many senders (a minute of strangers, each from an address
// of its own): the same for a thousand as for a hundred thousand.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "server/rate_limit.h"

namespace {

void BM_RateLimitAllowAmongSenders(benchmark::State& state) {
    const int senders = static_cast<int>(state.range(0));
    RateLimit limit(30);
    auto now = RateLimit::Clock::now();
    for (int sender = 0; sender < senders; ++sender) limit.Allow("10.0." + std::to_string(sender), now);
    std::vector<std::string> asking;
    for (int sender = 0; sender < 1000; ++sender) asking.push_back("10.1." + std::to_string(sender));
    size_t next = 0;
    for (auto _ : state) {
        now += std::chrono::microseconds(1);
        benchmark::DoNotOptimize(limit.Allow(asking[next++ % asking.size()], now));
    }
}
BENCHMARK(BM_RateLimitAllowAmongSenders)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
