#pragma once
// Inside the kit: what was made from files (decoded pictures, decoded sounds), kept by path so that a file is
// decoded once. A kept value is handed out only while the file is the one it was made from (same device,
// inode, size and modification time), so a changed file is decoded again and a removed one fails to load. Values
// are kept up to a number of bytes (of the unused ones, or of all), the least recently used unused one let go first.
// KeptFiles is not locked (its owner guards it); SharedKeptFiles is, for a cache that a background thread fills.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0;  // nanoseconds

    bool operator==(const FileIdentity&) const = default;
};

// false with the reason when the file is not there.
bool IdentifyFile(const std::string& path, FileIdentity& identity, std::string& reason);

// What a keeper's bound counts: only the values nobody else holds (the memory it keeps beyond what is in use),
// or every value it holds.
enum class BoundCounts { Unused, All };

template <typename Value>
class KeptFiles {
public:
    using Shared = std::shared_ptr<const Value>;

    // What is kept for the file as it is now; null when nothing is.
    Shared Find(const std::string& path, const FileIdentity& identity) {
        const auto found = entries_.find(path);
        if (found == entries_.end() || !(found->second.identity == identity)) return nullptr;
        found->second.lastUse = ++uses_;
        return found->second.value;
    }

    void Keep(const std::string& path, const FileIdentity& identity, Shared value) {
        entries_[path] = Entry{identity, std::move(value), ++uses_};
    }

    void Forget(const std::string& path) { entries_.erase(path); }
    void Clear() { entries_.clear(); }

    // Bytes of the values counted against a bound, `bytes` measuring one: those only this keeper holds, or all.
    template <typename Measure>
    size_t CountedBytes(Measure bytes, BoundCounts counts) const {
        size_t total = 0;
        for (const auto& [path, entry] : entries_) {
            if (counts == BoundCounts::All || entry.value.use_count() == 1) total += bytes(*entry.value);
        }
        return total;
    }

    // Lets the least recently used unused values go until the counted ones come to `bound` bytes at most, or no
    // unused value is left.
    template <typename Measure>
    void Trim(size_t bound, Measure bytes, BoundCounts counts) {
        size_t counted = CountedBytes(bytes, counts);
        while (counted > bound) {
            auto oldest = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->second.value.use_count() != 1) continue;
                if (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
            }
            if (oldest == entries_.end()) return;
            counted -= bytes(*oldest->second.value);
            entries_.erase(oldest);
        }
    }

private:
    struct Entry {
        FileIdentity identity;
        Shared value;
        uint64_t lastUse = 0;
    };

    std::map<std::string, Entry> entries_;
    uint64_t uses_ = 0;
};

// KeptFiles shared between threads. A file is decoded by one thread at a time, outside the lock: a load of a
// file another thread is decoding waits for that one file and takes what it made.
template <typename Value>
class SharedKeptFiles {
public:
    using Shared = std::shared_ptr<const Value>;

    // What is kept for `path`, else what `decode(path, reason)` makes of it (kept unless it is null). Null with
    // the reason when the file is not there or does not decode; null with no reason when `decode` made nothing
    // worth keeping.
    template <typename Decode>
    Shared Obtain(const std::string& path, std::string& reason, Decode decode) {
        std::unique_lock lock(mutex_);
        for (;;) {
            FileIdentity identity;
            if (!IdentifyFile(path, identity, reason)) {
                kept_.Forget(path);
                return nullptr;
            }
            if (decoding_.count(path) != 0) {
                decoded_.wait(lock);
                continue;
            }
            if (Shared kept = kept_.Find(path, identity)) return kept;
            decoding_.insert(path);
            lock.unlock();
            Shared value = decode(path, reason);
            lock.lock();
            decoding_.erase(path);
            decoded_.notify_all();
            if (value) {
                kept_.Keep(path, identity, value);
            } else {
                kept_.Forget(path);
            }
            return value;
        }
    }

    template <typename Measure>
    void Trim(size_t bound, Measure bytes, BoundCounts counts) {
        const std::lock_guard lock(mutex_);
        kept_.Trim(bound, bytes, counts);
    }

    // Lets `path` go again when the counted values come to more than `bound` bytes with it: what a preloader
    // does with a file that does not fit.
    template <typename Measure>
    void ForgetIfOver(const std::string& path, size_t bound, Measure bytes, BoundCounts counts) {
        const std::lock_guard lock(mutex_);
        if (kept_.CountedBytes(bytes, counts) > bound) kept_.Forget(path);
    }

    void Clear() {
        const std::lock_guard lock(mutex_);
        kept_.Clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable decoded_;  // a file has finished decoding
    std::set<std::string> decoding_;
    KeptFiles<Value> kept_;
};
