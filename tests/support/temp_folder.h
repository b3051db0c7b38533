#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A fresh temporary folder that becomes the working folder for the lifetime of the object,
// so that the game's relative paths ("data/...", "img/...") land in it and never in the repository.
// HOME and the XDG folders point into it too, so per-user files go to "user/floeward/" below it.
// The folder is removed with the object, also when an assertion ended the test, and at exit() for a test that
// ends its process without returning (a death test's child).
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes `text` to a file below the folder, creating its sub-folders.
    void WriteFile(const std::string& relativePath, const std::string& text) const;
    std::string ReadFile(const std::string& relativePath) const;

    // Copies a file or folder of the repository (for example "img" or "data/enemy.txt") into the folder.
    void CopyFromSource(const std::string& relativePath) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    std::vector<std::pair<std::string, std::optional<std::string>>> previousEnvironment_;
};

// A per-user file's path relative to a TempFolder ("user/floeward/rank.txt" for "rank.txt").
std::string UserFile(const std::string& name);
