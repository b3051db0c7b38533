#include "app/frame_log.h"

#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene_services/game_watchers.h"

namespace {

constexpr const char* FrameLogVariable = "FLOEWARD_FRAME_LOG";

FILE* Log = nullptr;
std::string LogPath;
std::chrono::steady_clock::time_point LogStart;
// Presents still to be marked as part of a switch: the switching frame's and the next one's.
constexpr int PresentsPerSwitch = 2;
int SwitchPresentsLeft = 0;

// A game's screens hand over inside its host, out of the frame loop's sight.
class SwitchWatcher : public GameWatcher {
public:
    void ScreenLeaves(const Scenes*) override { LogScreenSwitch(); }
};
SwitchWatcher Switches;

}  // namespace

void StartFrameLog() {
    StopFrameLog();
    const char* path = std::getenv(FrameLogVariable);
    if (path == nullptr || *path == '\0') return;
    Log = std::fopen(path, "w");
    if (Log == nullptr) {
        std::fprintf(stderr, "Floeward: cannot write the frame log \"%s\": %s\n", path, std::strerror(errno));
        return;
    }
    // A line at a time, so that a game stopped from outside still leaves every present it made.
    std::setvbuf(Log, nullptr, _IOLBF, 0);
    LogPath = path;
    LogStart = std::chrono::steady_clock::now();
    SwitchPresentsLeft = 0;
    AddGameWatcher(&Switches);
}

void LogPresent(bool shown) {
    if (Log == nullptr) return;
    const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - LogStart;
    if (std::fprintf(Log, "%.3f%s%s\n", since.count(), SwitchPresentsLeft > 0 ? " switch" : "",
                     shown ? "" : " failed") < 0) {
        // A full disk or a file that takes no writes (/dev/full): said once, and the game goes on without a log.
        std::fprintf(stderr, "Floeward: cannot write the frame log \"%s\": %s\n", LogPath.c_str(), std::strerror(errno));
        StopFrameLog();
        return;
    }
    if (SwitchPresentsLeft > 0) --SwitchPresentsLeft;
}

void LogScreenSwitch() { SwitchPresentsLeft = PresentsPerSwitch; }

void StopFrameLog() {
    if (Log == nullptr) return;
    RemoveGameWatcher(&Switches);
    std::fclose(Log);
    Log = nullptr;
}
