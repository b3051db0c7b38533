/*
 * Saves one frame as a picture when asked. AskForScreenshot only sets a flag; the frame loop's
 * next call to TakeScreenshotIfAsked clears it, makes the folder, tries names until one is free
 * and shows the outcome as a notice. Failures travel as errno values, so both the notice and
 * stderr can give a reason.
 */
#include "app/screenshot.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/screen_notice.h"
#include "kit/kit.h"
#include "os/language.h"
#include "os/user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Subfolder = "Floeward";
constexpr const char* Extension = ".png";
// Names tried in one second before giving up: far more than anyone presses F12 in a second.
constexpr int MostShotsASecond = 100;
constexpr const char* SavedText = TrLater("スクリーンショットを保存しました: %s");
constexpr const char* NotSavedText = TrLater("スクリーンショットを保存できません: %s (%s)");

bool asked = false;

std::string Formatted(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* pattern, ...) {
    va_list values;
    va_start(values, pattern);
    // Measuring the length uses up the first argument list, so the second vsnprintf needs a copy
    // of its own.
    va_list again;
    va_copy(again, values);
    const int length = std::vsnprintf(nullptr, 0, pattern, values);
    va_end(values);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminating null, which lands on the one the string already keeps.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

// The frame under a free name in `folder`; 0 when saved, else why not (an errno value).
int SaveUnderFreeName(const fs::path& folder, std::string& path) {
    const std::time_t now = std::time(nullptr);
    for (int count = 1; count <= MostShotsASecond; ++count) {
        path = (folder / ScreenshotName(now, count)).string();
        if (GfxSaveFrame(path.c_str()) == 0) return 0;
        // A taken name moves on to the next count; any other error ends the search at once.
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

void AskForScreenshot() { asked = true; }

void TakeScreenshotIfAsked() {
    if (!asked) return;
    // Cleared before the attempt, so a failed save is not tried again on the next frame.
    asked = false;
    const fs::path folder = ScreenshotFolder();
    std::error_code error;
    // A folder that already exists sets no error.
    fs::create_directories(folder, error);
    std::string path;
    const int failure = error ? error.value() : SaveUnderFreeName(folder, path);
    if (failure == 0) {
        ShowNotice(Formatted(Tr(SavedText), path.c_str()), GfxColor(255, 255, 255));
        return;
    }
    const char* reason = std::strerror(failure);
    std::fprintf(stderr, "Floeward: cannot save a screenshot in %s (%s)\n", folder.c_str(), reason);
    ShowNotice(Formatted(Tr(NotSavedText), folder.c_str(), reason), GfxColor(255, 150, 150));
}

std::string ScreenshotFolder() { return (fs::path(PicturesFolder()) / Subfolder).string(); }

std::string ScreenshotName(std::time_t moment, int count) {
    // Stays as the name when localtime_r fails.
    char stamp[32] = "00000000-000000";
    std::tm local{};
    if (localtime_r(&moment, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = stamp;
    if (count > 1) name += "-" + std::to_string(count);
    return name + Extension;
}
