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
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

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
