#include "server/rate_limit.h"

bool RateLimit::Allow(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto minuteAgo = now - std::chrono::minutes(1);
    // Addresses quiet for a minute are forgotten, so the table holds only the last minute's senders.
    for (auto entry = recent_.begin(); entry != recent_.end();) {
        auto& times = entry->second;
        while (!times.empty() && times.front() <= minuteAgo) times.pop_front();
        entry = times.empty() ? recent_.erase(entry) : std::next(entry);
    }
    auto& times = recent_[address];
    if (static_cast<int>(times.size()) >= perMinute_) return false;
    times.push_back(now);
    return true;
}
