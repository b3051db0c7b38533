#include "os/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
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
// Per-user files whose failure to save was told this run, by name.
std::set<std::string> reportedUnsavedFiles;
// Per-user files whose last write failed, by path: what the game meant to save, read back for the rest of the
// run, so a changed setting or a new ranking row still holds while the game goes on.
std::map<std::string, std::string> unsavedUserFiles;
bool userFilesKept = false;
constexpr const char* LockName = ".lock";

constexpr const char* GameFileFolders[] = {"img", "sound", "data"};

bool HoldsGameFiles(const fs::path& folder) {
    std::error_code error;
    for (const char* inside : GameFileFolders) {
        if (!fs::is_directory(folder / inside, error)) return false;
    }
    return true;
}

// A place tried for the game files as the report names it: with the system's reason when one of the folders
// could not be looked at for a reason other than its absence.
std::string TriedPlace(const fs::path& folder) {
    for (const char* inside : GameFileFolders) {
        struct stat status {};
        if (::stat((folder / inside).c_str(), &status) != 0 && errno != ENOENT && errno != ENOTDIR) {
            return folder.string() + " (" + std::strerror(errno) + ")";
        }
    }
    return folder.string();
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

// The game's own folder made private again when it was made or loosened by hand: a folder others may write
// into lets them plant files and links among the player's. Another owner's folder is left as it is.
void MakeGameFolderPrivate() {
    const std::string folder = UserFilesFolder();
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & 0777) != UserFolderMode) {
        ::chmod(folder.c_str(), UserFolderMode);
    }
}

// Makes the folders on the way to a per-user file; false with errno set when they cannot be made.
bool PrepareUserFolders(const fs::path& path) {
    if (!MakeFolders(path.parent_path())) return false;
    MakeGameFolderPrivate();
    return true;
}

// One line on stderr for a per-user file that could not be saved, the first time only in a run.
void ReportUnsaved(const std::string& name, const fs::path& path, int failure, const char* lost) {
    if (!reportedUnsavedFiles.insert(name).second) return;
    std::fprintf(stderr, "Floeward: cannot save %s (%s); %s\n", path.c_str(), std::strerror(failure), lost);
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
        tried = TriedPlace(named);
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
        tried = (error ? "(the current folder)" : TriedPlace(current)) + ", " +
                (installed.empty() ? "(no executable path)" : TriedPlace(installed));
    }
    // What to do about it, for a player who started the game from another folder.
    std::fprintf(stderr,
                 "Floeward: cannot find the game files (img/, sound/, data/; start the game in the folder that "
                 "holds them, or name it with --data-dir DIR) in: %s\n",
                 tried.c_str());
    return false;
}

std::string ExecutableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.parent_path().string();
}

std::string GameProgramPath(const std::string& name) {
    const std::string executableFolder = ExecutableFolder();
    return executableFolder.empty() ? std::string() : (fs::path(executableFolder) / name).string();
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

std::string HomeFolder() {
    if (const char* home = NonEmptyVariable("HOME")) return home;
    // Without HOME, the account's own home, never the current folder (which may be a checkout).
    const passwd* account = ::getpwuid(::getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "/";
}

std::string UserFilesFolder() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* dataHome = NonEmptyVariable("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') return (fs::path(dataHome) / GameName).string();
    return (fs::path(HomeFolder()) / ".local/share" / GameName).string();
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
    if (PrepareUserFolders(path) && ReplaceFile(path.string(), text)) {
        unsavedUserFiles.erase(path.string());
        return true;
    }
    const int failure = errno;
    unsavedUserFiles[path.string()] = text;
    ReportUnsaved(name, path, failure, ChangesLastUntilTheGameEnds);
    return false;
}

NewUserFile CreateUserFile(const std::string& name, const std::string& text, const char* lost) {
    if (userFilesKept) return NewUserFile::Saved;
    const fs::path path = UserFilePath(name);
    int failure = 0;
    if (PrepareUserFolders(path)) {
        // The name is taken first, exclusively, then filled atomically: two games never share a file, and
        // no one sees a part of one.
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST) return NewUserFile::NameTaken;
        if (descriptor >= 0) {
            ::close(descriptor);
            if (ReplaceFile(path.string(), text)) return NewUserFile::Saved;
            failure = errno;
            ::unlink(path.c_str());
        }
    }
    ReportUnsaved(name, path, failure != 0 ? failure : errno, lost);
    return NewUserFile::Failed;
}

std::vector<std::string> ListUserFolder(const std::string& folder) { return FilesInFolder(UserFilePath(folder)); }

bool RemoveUserFile(const std::string& name) {
    if (userFilesKept) return true;
    return RemoveFileAt(UserFilePath(name));
}

std::vector<std::string> FilesInFolder(const std::string& folderPath) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folderPath, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_regular_file(error)) names.push_back(entry->path().filename().string());
    }
    return names;
}

bool RemoveFileAt(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
    return !error;
}

void KeepUserFilesUnchanged(bool keep) { userFilesKept = keep; }

bool UserFilesKeptUnchanged() { return userFilesKept; }

UserFolderLock::UserFolderLock() {
    if (UserFilesKeptUnchanged()) return;
    const fs::path lock = UserFilePath(LockName);
    if (!PrepareUserFolders(lock)) return;
    descriptor_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor_ < 0) return;
    while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

UserFolderLock::~UserFolderLock() {
    if (descriptor_ >= 0) ::close(descriptor_);  // closing lets go of the lock
}
