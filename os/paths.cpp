#include "os/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "os/replace_file.h"

#ifndef FLOEWARD_INSTALLED_DATA_FROM_BIN
#define FLOEWARD_INSTALLED_DATA_FROM_BIN "../share/floeward"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* GameName = "floeward";
constexpr const char* ShippedDataFolder = "data/";
constexpr mode_t UserFolderMode = 0700;

std::string gameFilesFolder;
bool userWriteFailureReported = false;
// Per-user files whose last write failed, by path: what the game meant to save, read back for the rest of the
// run, so a changed setting or a new ranking row still holds while the game goes on.
std::map<std::string, std::string> unsavedUserFiles;
bool userFilesKept = false;

bool HoldsGameFiles(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "img", error) && fs::is_directory(folder / "sound", error) &&
           fs::is_directory(folder / "data", error);
}

// share/floeward beside the executable's bin/ folder; empty when the executable cannot be found.
fs::path InstalledGameFiles() {
    const std::string executableFolder = ExecutableFolder();
    if (executableFolder.empty()) return {};
    return (fs::path(executableFolder) / FLOEWARD_INSTALLED_DATA_FROM_BIN).lexically_normal();
}

// mkdir -p with the per-user mode for every folder it makes.
bool MakeFolders(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakeFolders(folder.parent_path())) return false;
    return ::mkdir(folder.c_str(), UserFolderMode) == 0 || errno == EEXIST;
}

}  // namespace

bool FindGameFiles(const std::string& namedFolder) {
    std::string named = namedFolder;
    if (named.empty()) {
        if (const char* variable = NonEmptyVariable("FLOEWARD_DATA_DIR")) named = variable;
    }
    std::string tried;
    if (!named.empty()) {
        if (HoldsGameFiles(named)) {
            gameFilesFolder = named;
            return true;
        }
        tried = named;
    } else {
        if (HoldsGameFiles(".")) {
            gameFilesFolder.clear();
            return true;
        }
        const fs::path installed = InstalledGameFiles();
        if (!installed.empty() && HoldsGameFiles(installed)) {
            gameFilesFolder = installed.string();
            return true;
        }
        std::error_code error;
        const fs::path current = fs::current_path(error);
        tried = (error ? "(the current folder)" : current.string()) + ", " +
                (installed.empty() ? "(no executable path)" : installed.string());
    }
    std::fprintf(stderr, "Floeward: cannot find the game files (img/, sound/, data/) in: %s\n", tried.c_str());
    return false;
}

std::string ExecutableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

const char* NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

const std::string& GameFilesFolder() { return gameFilesFolder; }

void UseGameFilesFolder(const std::string& folder) { gameFilesFolder = folder; }

std::string GameFilePath(const std::string& relativePath) {
    if (gameFilesFolder.empty() || relativePath.empty() || relativePath[0] == '/') return relativePath;
    return (fs::path(gameFilesFolder) / relativePath).string();
}

FILE* OpenGameFile(const std::string& relativePath, const char* mode) {
    return std::fopen(GameFilePath(relativePath).c_str(), mode);
}

std::string UserFilesFolder() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* dataHome = NonEmptyVariable("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return (fs::path(dataHome) / GameName).string();
    const char* home = NonEmptyVariable("HOME");
    if (home == nullptr) {
        // Without HOME, the account's own home, never the current folder (which may be a checkout).
        const passwd* account = ::getpwuid(::getuid());
        home = account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "/";
    }
    return (fs::path(home) / ".local/share" / GameName).string();
}

std::string UserFilePath(const std::string& name) { return (fs::path(UserFilesFolder()) / name).string(); }

FILE* OpenUserFileForReading(const std::string& name) {
    const std::string path = UserFilePath(name);
    if (const auto unsaved = unsavedUserFiles.find(path); unsaved != unsavedUserFiles.end()) {
        // The text stays in the map, unchanged, while the caller reads it: nothing writes the file meanwhile.
        return ::fmemopen(const_cast<char*>(unsaved->second.data()), unsaved->second.size(), "r");
    }
    if (FILE* own = std::fopen(path.c_str(), "r")) return own;
    return OpenGameFile(ShippedDataFolder + name, "r");
}

bool WriteUserFile(const std::string& name, const std::string& text) {
    if (userFilesKept) return true;
    const fs::path path = UserFilePath(name);
    if (MakeFolders(path.parent_path()) && ReplaceFile(path.string(), text)) {
        unsavedUserFiles.erase(path.string());
        return true;
    }
    const int failure = errno;
    unsavedUserFiles[path.string()] = text;
    if (!userWriteFailureReported) {
        userWriteFailureReported = true;
        std::fprintf(stderr, "Floeward: cannot save %s (%s); changes last only until the game ends\n", path.c_str(),
                     std::strerror(failure));
    }
    return false;
}

std::vector<std::string> ListUserFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(UserFilePath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error)) names.push_back(entry->path().filename().string());
    }
    return names;
}

bool RemoveUserFile(const std::string& name) {
    if (userFilesKept) return true;
    std::error_code error;
    fs::remove(UserFilePath(name), error);
    return !error;
}

void KeepUserFilesUnchanged(bool keep) { userFilesKept = keep; }
