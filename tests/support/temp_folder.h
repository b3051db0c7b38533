#pragma once
#include <filesystem>
#include <string>

// A fresh temporary folder that becomes the working folder for the lifetime of the object,
// so that the game's relative paths ("data/...", "img/...") land in it and never in the repository.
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
};
