#pragma once
// Inside the kit's codec decoders: a read position over a sound file's bytes, for the codec libraries' read and seek
// callbacks. From an open file, small reads (the MP3 decoder asks for a frame header at a time) come out of a window
// read ahead, not a system call each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/sound_bytes.h"

class ByteCursor {
public:
    explicit ByteCursor(std::shared_ptr<const SoundBytes> bytes) : bytes_(std::move(bytes)) {}

    uint64_t Size() const { return bytes_->Size(); }
    uint64_t Position() const { return position_; }

    // Up to `count` bytes from the position on, which moves past them; fewer at the end of the bytes, or where the
    // file was cut short since it was opened.
    size_t Read(void* destination, size_t count);
    // Moves to `offset` from the start (SEEK_SET), the position (SEEK_CUR) or the end (SEEK_END); the new position,
    // or -1 (and no move) when it lies outside the bytes.
    int64_t Seek(int64_t offset, int whence);

private:
    static constexpr size_t WindowBytes = 16 << 10;

    std::shared_ptr<const SoundBytes> bytes_;
    uint64_t position_ = 0;
    std::vector<uint8_t> window_;  // the file's bytes from windowStart_
    uint64_t windowStart_ = 0;
};
