#include "shell/settings_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "shell/input.h"

namespace {

constexpr const char* TemporarySuffix = ".new";
constexpr int VolumeCount = 2;  // music, then effects

// Reads up to `count` comma-separated integers in the way the files' fixed patterns do: white space before a
// number is skipped, a sign is allowed, and reading stops at the first place the text does not fit. Gives how
// many were read; the values after that are left untouched.
int ReadCommaSeparated(const char* path, int* values, int count) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return 0;
    int read = 0;
    while (read < count) {
        if (read > 0 && std::fgetc(file) != ',') break;
        int value = 0;
        if (std::fscanf(file, "%d", &value) != 1) break;
        values[read] = value;
        ++read;
    }
    std::fclose(file);
    return read;
}

bool WriteAll(int descriptor, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

// The folder holding path, so that the rename itself can be made durable.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Replaces the file at path with text: temporary file beside it, written whole, flushed to disk, renamed over.
// On any failure the temporary file is removed and the old file is left as it was.
bool ReplaceFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + TemporarySuffix;
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return false;
    bool ok = WriteAll(descriptor, text) && ::fsync(descriptor) == 0;
    ok = ::close(descriptor) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        return false;
    }
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::string JoinWithCommas(const int* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    return text;
}

}  // namespace

void ReadKeyConfig() { ReadCommaSeparated(KeyConfigPath, PadBindings, PadBindingCount); }

bool WriteKeyConfig() { return ReplaceFile(KeyConfigPath, JoinWithCommas(PadBindings, PadBindingCount)); }

SoundVolumes ReadSoundVolumes() {
    int values[VolumeCount] = {DefaultVolumePercent, DefaultVolumePercent};
    ReadCommaSeparated(SoundVolumePath, values, VolumeCount);
    return SoundVolumes{values[0], values[1]};
}

bool WriteSoundVolumes(const SoundVolumes& volumes) {
    const int values[VolumeCount] = {volumes.musicPercent, volumes.effectPercent};
    return ReplaceFile(SoundVolumePath, JoinWithCommas(values, VolumeCount));
}

int KitVolume(int percent) { return percent * 255 / 100; }
