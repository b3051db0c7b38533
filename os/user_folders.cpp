#include "os/user_folders.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "os/paths.h"

namespace {

constexpr std::string_view HomePrefix = "$HOME/";

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// The folder one line of user-dirs.dirs gives for `key`, read as xdg-user-dirs reads it:
// XDG_PICTURES_DIR="$HOME/Bilder" or an absolute path in double quotes, a backslash taking the next character as
// it is. Nothing for another line, a comment or a relative path.
std::optional<std::string> FolderOnLine(std::string_view key, std::string_view line, const std::string& home) {
    line = SkipBlanks(line);
    if (!line.starts_with(key)) return std::nullopt;
    line = SkipBlanks(line.substr(key.size()));
    if (!line.starts_with('=')) return std::nullopt;
    line = SkipBlanks(line.substr(1));
    if (!line.starts_with('"')) return std::nullopt;
    line.remove_prefix(1);
    std::string folder;
    if (line.starts_with(HomePrefix)) {
        folder = home + "/";
        line.remove_prefix(HomePrefix.size());
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    for (size_t at = 0; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        folder += line[at];
    }
    return folder;
}

std::string ConfigFolder(const std::string& home) {
    // The XDG rules ignore a relative XDG_CONFIG_HOME, as they do a relative XDG_DATA_HOME.
    const char* configHome = NonEmptyVariable("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') return configHome;
    return home + "/.config";
}

// `key`'s folder, or `fallback` in the home when user-dirs.dirs names none.
std::string UserFolder(std::string_view key, const char* fallback) {
    const std::string home = HomeFolder();
    std::optional<std::string> folder;
    std::ifstream dirs(ConfigFolder(home) + "/user-dirs.dirs");
    // The last line naming the folder counts, as in xdg-user-dirs.
    for (std::string line; std::getline(dirs, line);) {
        if (std::optional<std::string> named = FolderOnLine(key, line, home)) folder = std::move(named);
    }
    return folder.value_or(home + "/" + fallback);
}

}  // namespace

std::string PicturesFolder() { return UserFolder("XDG_PICTURES_DIR", "Pictures"); }

std::string VideosFolder() { return UserFolder("XDG_VIDEOS_DIR", "Videos"); }
