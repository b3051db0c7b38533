#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "floeward-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    fs::current_path(path_);
    const std::pair<const char*, const char*> environment[] = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "user"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
    };
    for (const auto& [name, folder] : environment) {
        const char* old = std::getenv(name);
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
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

std::string UserFile(const std::string& name) { return "user/floeward/" + name; }

void TempFolder::WriteFile(const std::string& relativePath, const std::string& text) const {
    const fs::path file = path_ / relativePath;
    fs::create_directories(file.parent_path());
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
