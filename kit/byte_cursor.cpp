// Reading a sound file's bytes in order for the codec libraries, through a read-ahead window when they are not in
// memory.

#include "kit/byte_cursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

size_t ByteCursor::Read(void* destination, size_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    // Read and Seek keep the position within Size(), so the difference can't wrap below zero; at
    // the end it is 0 and nothing is read.
    count = static_cast<size_t>(std::min<uint64_t>(count, Size() - position_));
    if (const uint8_t* data = bytes_->Data()) {
        std::memcpy(out, data + position_, count);
        position_ += count;
        return count;
    }
    size_t done = 0;
    while (done < count) {
        if (position_ >= windowStart_ && position_ < windowStart_ + window_.size()) {
            const size_t at = static_cast<size_t>(position_ - windowStart_);
            const size_t length = std::min(count - done, window_.size() - at);
            std::memcpy(out + done, window_.data() + at, length);
            done += length;
            position_ += length;
            continue;
        }
        // A rest as large as the window goes straight to the destination: with 100 bytes left in
        // the window, a read of 20000 copies those, then fetches 19900 directly.
        if (count - done >= WindowBytes) {
            const size_t got = bytes_->ReadAt(position_, out + done, count - done);
            done += got;
            position_ += got;
            break;
        }
        window_.resize(WindowBytes);
        // Shrunk to what came, so a short read near the end leaves no stale bytes to be served.
        window_.resize(bytes_->ReadAt(position_, window_.data(), WindowBytes));
        windowStart_ = position_;
        if (window_.empty()) break;  // the file was cut short since it was opened
    }
    return done;
}

int64_t ByteCursor::Seek(int64_t offset, int whence) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(position_);
    if (whence == SEEK_END) base = static_cast<int64_t>(Size());
    const int64_t target = base + offset;
    // The end itself is allowed: in 100 bytes, 0 from SEEK_END gives 100, and 1 gives -1.
    if (target < 0 || target > static_cast<int64_t>(Size())) return -1;
    position_ = static_cast<uint64_t>(target);
    return target;
}
