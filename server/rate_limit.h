#pragma once
// At most so many requests a minute from one sender (a SenderKey): the last minute's requests are counted per
// sender. A request costs the same however many senders are counted: the senders quiet for a minute are
// forgotten in one sweep a minute, not looked through on every request.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

    // Counts a request from `sender` at `now`; false (and not counted) past the limit.
    bool Allow(const std::string& sender, Clock::time_point now = Clock::now());

    // Senders counted just now: those of the last minute, and of the one before until its sweep.
    size_t Senders();

private:
    void ForgetQuietSenders(Clock::time_point minuteAgo);

    const int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> recent_;
    Clock::time_point nextSweep_{};
};
