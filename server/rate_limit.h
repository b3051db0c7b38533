#pragma once
// At most so many requests a minute from one address: the last minute's requests are counted per address.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

    // Counts a request from `address` at `now`; false (and not counted) past the limit.
    bool Allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    const int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> recent_;
};
