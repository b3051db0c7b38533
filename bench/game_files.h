#pragma once
// The game files of the checkout, and per-user files (a ranking a name entry writes, a video) in a folder of our
// own, for the life of the object: headless, the per-user folder pointed into it, removed at the end.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "os/paths.h"

class GameFiles {
public:
    GameFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "floeward-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a folder for per-user files");
        folder_ = pattern;
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
    }
    ~GameFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    GameFiles(const GameFiles&) = delete;
    GameFiles& operator=(const GameFiles&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};
