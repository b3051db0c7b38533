/*
 * Fingerprints a file from one stat call, without opening it or reading its contents.
 */
#include "kit/kept_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool IdentifyFile(const std::string& path, FileIdentity& identity, std::string& reason) {
    struct stat status {};
    // Follows symbolic links, so a link gets its target's identity; on failure `identity` stays
    // untouched.
    if (stat(path.c_str(), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // Modification time becomes one nanosecond count: 2 s and 5 ns give 2000000005.
    identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
                static_cast<int64_t>(status.st_size),
                int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
    return true;
}
