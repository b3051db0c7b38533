/*
 * Counts places in total and per sender under one mutex, refusing at either cap without taking a
 * place.
 */
#include "server/sender_counts.h"

SenderCounts::Held::~Held() {
    if (counts_) counts_->Give(key_);
}

SenderCounts::Held SenderCounts::Take(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (total_ >= inAll_) return {};
    if (!key.empty()) {
        int& held = bySender_[key];
        if (held >= perSender_) return {};
        ++held;
    }
    ++total_;
    return {this, key};
}

void SenderCounts::Give(const std::string& key) {
    std::lock_guard lock(mutex_);
    --total_;
    if (key.empty()) return;
    const auto sender = bySender_.find(key);
    // Dropping the entry at zero keeps the map from growing with each sender seen.
    if (sender != bySender_.end() && --sender->second == 0) bySender_.erase(sender);
}
