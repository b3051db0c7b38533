#pragma once
// Inside the kit: the bytes of a sound file as its decoder reads them. A WAV is read whole (it is parsed where it
// lies); Ogg Vorbis and MP3 are read from the open file as the decoder asks, so a long piece of music is never held
// in memory whole, and a file removed after loading plays on (the open file keeps it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SoundBytes {
public:
    virtual ~SoundBytes() = default;
    // The file's size when it was opened.
    virtual uint64_t Size() const = 0;
    // Up to `count` bytes from `offset` into `out`: fewer at the end, or where the file can no longer be read (cut
    // short since it was opened). Safe from several threads at once.
    virtual size_t ReadAt(uint64_t offset, uint8_t* out, size_t count) const = 0;
    // The bytes themselves when they are all in memory; null otherwise.
    virtual const uint8_t* Data() const { return nullptr; }
};

// Bytes in memory: a view of the caller's, which must outlive it, or its own copy.
class MemoryBytes : public SoundBytes {
public:
    MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit MemoryBytes(std::vector<uint8_t> owned);
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, uint8_t* out, size_t count) const override;
    const uint8_t* Data() const override { return data_; }

private:
    std::vector<uint8_t> owned_;
    const uint8_t* data_;
    size_t size_;
};

// Larger files are refused before reading: a sound effect or a music loop is a few megabytes at most.
constexpr uint64_t MaxSoundFileBytes = 256 << 20;

// The sound file at `path`, ready for its decoder; null with the reason in `why` when it is missing, empty,
// unreadable or implausibly large (past MaxSoundFileBytes).
std::shared_ptr<const SoundBytes> OpenSoundFile(const char* path, std::string& why);
