/*
 * Gives a server a scratch folder of its own for as long as its CheckScratch lives, and clears
 * away those of servers that have ended. A lock held on a file inside marks a folder as in use.
 * The system drops that lock when its process ends, even by a crash, so the next constructor's
 * sweep can tell a leftover from a live folder.
 */
#include "server/check_scratch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr const char* Prefix = "floeward-server-";
constexpr const char* LockName = "lock";

}  // namespace

int RemoveDeadServersScratch(const std::string& parent) {
    int removed = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        // Only real folders of this user: never a link planted in a shared temporary folder.
        struct stat about {};
        if (!name.starts_with(Prefix) || lstat(entry.path().c_str(), &about) != 0 || !S_ISDIR(about.st_mode) ||
            about.st_uid != geteuid()) {
            continue;
        }
        const int lock = open((entry.path() / LockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // LOCK_NB makes a held lock fail at once instead of waiting for the live server to end.
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
            close(lock);  // a live server's
            continue;
        }
        // A folder without its lock file is another server's being made, unless it is older than a moment.
        if (lock < 0 && about.st_mtime > time(nullptr) - 60) continue;
        // A lock taken above is held until the removal is over, so another sweep passes this
        // folder by.
        std::error_code failed;
        fs::remove_all(entry.path(), failed);
        if (!failed) ++removed;
        if (lock >= 0) close(lock);
    }
    return removed;
}

CheckScratch::CheckScratch(const std::string& parent) {
    RemoveDeadServersScratch(parent);
    std::string pattern = (fs::path(parent) / (std::string(Prefix) + "XXXXXX")).string();
    // mkdtemp writes the unique name over the X's in `pattern` itself.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a scratch folder in " + parent + ": " + std::strerror(errno) +
                                 " (TMPDIR)");
    }
    folder_ = pattern;
    // O_CLOEXEC keeps a program started by the server from inheriting the descriptor and holding
    // the lock after the server is gone.
    lock_ = open((fs::path(folder_) / LockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        // Copied before the removal, which may change errno.
        const std::string why = std::strerror(errno);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw std::runtime_error("cannot lock a scratch folder in " + parent + ": " + why);
    }
}

CheckScratch::~CheckScratch() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    close(lock_);
}
