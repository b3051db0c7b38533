/*
 * Keeps each sender's accepted request times for the last minute, oldest first, and refuses a
 * request when the list is full; one mutex guards the whole table.
 */
#include "server/rate_limit.h"

bool RateLimit::Allow(const std::string& sender, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto minuteAgo = now - std::chrono::minutes(1);
    if (now >= nextSweep_) {
        ForgetQuietSenders(minuteAgo);
        nextSweep_ = now + std::chrono::minutes(1);
    }
    auto& times = recent_[sender];
    while (!times.empty() && times.front() <= minuteAgo) times.pop_front();
    // A refused request leaves no time behind, so retrying does not prolong the wait: a place
    // opens once the oldest accepted request is a minute old.
    if (static_cast<int>(times.size()) >= perMinute_) return false;
    times.push_back(now);
    return true;
}

size_t RateLimit::Senders() {
    std::lock_guard lock(mutex_);
    return recent_.size();
}

// The table holds at most two minutes' senders.
void RateLimit::ForgetQuietSenders(Clock::time_point minuteAgo) {
    for (auto entry = recent_.begin(); entry != recent_.end();) {
        auto& times = entry->second;
        while (!times.empty() && times.front() <= minuteAgo) times.pop_front();
        entry = times.empty() ? recent_.erase(entry) : std::next(entry);
    }
}
