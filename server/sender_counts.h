#pragma once
// How many of something (open connections, requests in flight) each sender has at once, with a cap per sender
// and one for all. A Held is one counted; it gives its place back as it ends.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class SenderCounts {
public:
    class Held {
    public:
        Held() = default;
        Held(Held&& other) noexcept : counts_(other.counts_), key_(std::move(other.key_)) { other.counts_ = nullptr; }
        Held& operator=(Held&&) = delete;
        Held(const Held&) = delete;
        ~Held();
        explicit operator bool() const { return counts_ != nullptr; }

    private:
        friend class SenderCounts;
        Held(SenderCounts* counts, std::string key) : counts_(counts), key_(std::move(key)) {}
        SenderCounts* counts_ = nullptr;
        std::string key_;
    };

    SenderCounts(int perSender, int inAll) : perSender_(perSender), inAll_(inAll) {}

    // Counts one more for `key` (a SenderKey); an empty Held when `key` or everybody is at the cap. A key of ""
    // is counted only in all.
    Held Take(const std::string& key);

private:
    void Give(const std::string& key);

    const int perSender_;
    const int inAll_;
    std::mutex mutex_;
    int total_ = 0;
    std::unordered_map<std::string, int> bySender_;  // only senders holding some
};
