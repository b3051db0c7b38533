/*
 * Moves the process into a freshly made folder and points its home and XDG variables there, then
 * undoes both when the object goes. Live folders are also noted in a mutex-guarded list, which an
 * exit handler walks for those whose destructors never ran. Working folder and environment belong
 * to the whole process, so nested objects must end in reverse order.
 */
#include "tests/support/temp_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

struct LiveFolder {
    pid_t maker;
    fs::path path;
};

std::mutex LiveFoldersMutex;
std::vector<LiveFolder>* LiveFolders = nullptr;  // made with the first folder and kept for the exit handler

// A test that ends its process with exit() (a death test's child does) skips the destructors of its folders, so
// whatever is still live at exit is removed then. Only by the process that made it: a forked child that exits
// must not take its parent's folder away.
void RemoveFoldersLeftAtExit() {
    const std::lock_guard lock(LiveFoldersMutex);
    std::error_code ignored;
    // A forked child inherits a copy of the list, where the parent's entries still carry the
    // parent's pid and are passed over.
    for (const LiveFolder& folder : *LiveFolders) {
        if (folder.maker == getpid()) fs::remove_all(folder.path, ignored);
    }
}

void NoteLive(const fs::path& path) {
    const std::lock_guard lock(LiveFoldersMutex);
    if (LiveFolders == nullptr) {
        // Only the first folder finds the list null, so the handler is registered once.
        LiveFolders = new std::vector<LiveFolder>;
        std::atexit(RemoveFoldersLeftAtExit);
    }
    LiveFolders->push_back({getpid(), path});
}

void NoteRemoved(const fs::path& path) {
    const std::lock_guard lock(LiveFoldersMutex);
    std::erase_if(*LiveFolders, [&](const LiveFolder& folder) { return folder.path == path; });
}

}  // namespace

TempFolder::TempFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "floeward-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    std::error_code error;
    fs::current_path(path_, error);
    // A constructor that throws gets no destructor call, so the folder is removed here.
    if (error) {
        fs::remove_all(path_, error);
        throw std::runtime_error("cannot enter the temporary folder " + pattern);
    }
    NoteLive(path_);
    const std::pair<const char*, const char*> environment[] = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "user"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
    };
    for (const auto& [name, folder] : environment) {
        const char* old = std::getenv(name);
        // An unset variable is kept as nullopt, distinct from one set to empty, so the destructor
        // can unset it again.
        previousEnvironment_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, (path_ / folder).c_str(), 1);
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    for (const auto& [name, value] : previousEnvironment_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    // Leaves the folder before deleting it, so the process does not stay in one that is gone.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
    NoteRemoved(path_);
}

// The `user` part must match the XDG_DATA_HOME folder set in the constructor.
std::string UserFile(const std::string& name) { return "user/floeward/" + name; }

void TempFolder::WriteFile(const std::string& relativePath, const std::string& text) const {
    const fs::path file = path_ / relativePath;
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text can be read back at
    // once.
    std::ofstream(file, std::ios::binary) << text;
}

std::string TempFolder::ReadFile(const std::string& relativePath) const {
    std::ifstream in(path_ / relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TempFolder::CopyFromSource(const std::string& relativePath) const {
#ifdef FLOEWARD_SOURCE_DIR
    const fs::path from = fs::path(FLOEWARD_SOURCE_DIR) / relativePath;
#else
    const fs::path from = relativePath;
#endif
    const fs::path to = path_ / relativePath;
    fs::create_directories(to.parent_path());
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
