/*
 * Opens a sound file, checks it and settles how its bytes will be served. OpenSoundFile has
 * DetectSoundFormat judge the first bytes, then either hands the open descriptor to a FileBytes or
 * copies everything into a MemoryBytes. File reads go through ReadFully, whose pread takes an
 * explicit offset, so concurrent readers share no file position.
 */
#include "kit/sound_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kit/sound_format.h"

namespace {

// pread may give fewer bytes than asked, hence the loop. A short count means end of file or an
// error; the caller cannot tell which.
size_t ReadFully(int descriptor, uint64_t offset, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptor, out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// An open file, read where the decoder asks. It owns the descriptor.
class FileBytes : public SoundBytes {
public:
    FileBytes(int descriptor, uint64_t size) : descriptor_(descriptor), size_(size) {}
    ~FileBytes() override { close(descriptor_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, uint8_t* out, size_t count) const override {
        if (offset >= size_) return 0;
        // With size_ 100, offset 90 and count 20, ten bytes are asked for. The check above keeps
        // the subtraction from wrapping.
        return ReadFully(descriptor_, offset, out, static_cast<size_t>(std::min<uint64_t>(count, size_ - offset)));
    }

private:
    int descriptor_;
    uint64_t size_;
};

}  // namespace

// owned_ is declared first and so initialised first; data_ then points into the moved vector, not
// the parameter.
MemoryBytes::MemoryBytes(std::vector<uint8_t> owned)
    : owned_(std::move(owned)), data_(owned_.data()), size_(owned_.size()) {}

size_t MemoryBytes::ReadAt(uint64_t offset, uint8_t* out, size_t count) const {
    if (offset >= size_) return 0;
    const size_t length = std::min<size_t>(count, size_ - static_cast<size_t>(offset));
    std::memcpy(out, data_ + offset, length);
    return length;
}

std::shared_ptr<const SoundBytes> OpenSoundFile(const char* path, std::string& why) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        why = "cannot open the file";
        return nullptr;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        why = "cannot read the file";
        return nullptr;
    }
    const auto size = static_cast<uint64_t>(status.st_size);
    if (size == 0 || size > MaxSoundFileBytes) {
        close(descriptor);
        why = size == 0 ? "empty file" : "file too large";
        return nullptr;
    }
    uint8_t mark[SoundFormatMarkBytes];
    const size_t markLength = ReadFully(descriptor, 0, mark, sizeof mark);
    const SoundFormat format = DetectSoundFormat(mark, markLength, path);
    if (format == SoundFormat::OggVorbis || format == SoundFormat::Mp3) {
        // From here the FileBytes closes the descriptor; the other paths close it themselves.
        return std::make_shared<FileBytes>(descriptor, size);
    }
    // An unrecognised file also comes this way; OpenSoundDecoder is what turns it down.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t got = ReadFully(descriptor, 0, bytes.data(), bytes.size());
    close(descriptor);
    if (got != bytes.size()) {
        why = "cannot read the file";
        return nullptr;
    }
    return std::make_shared<MemoryBytes>(std::move(bytes));
}
