#include "replay/replay_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "replay/replay_session.h"
#include "scene_services/game_constants.h"

namespace {

// The file's bytes, or "" with `why` set. Only a regular file is read: opening a FIFO without waiting for its
// writer lets it be refused rather than hang the game.
std::string ReadWholeFile(const std::string& path, std::string& why) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        why = std::string("cannot open it (") + std::strerror(errno) + ")";
        return "";
    }
    struct stat status {};
    std::string bytes;
    if (fstat(file, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uintmax_t>(status.st_size) > ReplayMostBytes) {
        why = "far too large for a replay";
    } else {
        // Read at its size once, so that the bytes cost no more than the file.
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t got = 0;
        ssize_t readNow = 0;
        while (got < bytes.size() && (readNow = read(file, bytes.data() + got, bytes.size() - got)) > 0) {
            got += static_cast<size_t>(readNow);
        }
        if (readNow < 0) why = std::strerror(errno);
        bytes.resize(got);
    }
    close(file);
    if (bytes.empty() && why.empty()) why = "empty, not a Floeward replay";
    return why.empty() ? bytes : "";
}

}  // namespace

std::string ReadReplay(const std::string& path, Replay& replay, bool anyPlayVersion) {
    std::string why;
    const std::string bytes = ReadWholeFile(path, why);
    if (!why.empty()) return why;
    why = DecodeReplay(bytes, replay);
    if (why.empty() && !anyPlayVersion) why = PlayVersionDiffers(replay.playVersion);
    return why.empty() ? DataFilesDiffer(replay) : why;
}

std::string PlayVersionDiffers(int recorded) {
    if (recorded == PlayVersion) return "";
    return "recorded with play version " + std::to_string(recorded) + ", this game plays version " +
           std::to_string(PlayVersion);
}
