#include "replay/replay_playback.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "kit/kit.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay/replay_session.h"
#include "scene_services/game_constants.h"
#include "scene_services/scene_makers.h"

namespace {

// No replay comes near this: a whole game is tens of kilobytes.
constexpr long LargestReplayBytes = 64L << 20;

int StageOfReplay = 1;

// The title leaves the default font at the menus' size and the action scene's texts rely on it.
Scenes* MakeReplayGame() {
    TxtSetSize(MenuFontSize);
    return MakeGameScene(StageOfReplay);
}

// The file's bytes, or "" with `why` set.
std::string ReadWholeFile(const std::string& path, std::string& why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        why = std::string("cannot open it (") + std::strerror(errno) + ")";
        return "";
    }
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
        if (bytes.size() > static_cast<size_t>(LargestReplayBytes)) {
            why = "far too large for a replay";
            break;
        }
    }
    if (why.empty() && std::ferror(file)) why = std::strerror(errno);
    std::fclose(file);
    if (bytes.empty() && why.empty()) why = "empty, not a Floeward replay";
    return why.empty() ? bytes : "";
}

int Unusable(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "floeward: cannot play %s: %s\n", path.c_str(), why.c_str());
    return ReplayUnusable;
}

}  // namespace

int PlayReplay(const Options& options) {
    const std::string& path = options.replayFile;
    std::string why;
    const std::string bytes = ReadWholeFile(path, why);
    if (!why.empty()) return Unusable(path, why);
    Replay replay;
    why = DecodeReplay(bytes, replay);
    if (why.empty()) why = DataFilesDiffer(replay);
    if (!why.empty()) return Unusable(path, why);

    StageOfReplay = replay.stage;
    StartPlayback(replay, options.check);
    // A replay plays through the name entry like the game did, but the player's ranking stays as it is.
    KeepUserFilesUnchanged(true);
    if (options.check) PresentFrame = GfxDropFrame;
    RunApp(options, MakeReplayGame);
    PresentFrame = GfxPresent;
    KeepUserFilesUnchanged(false);
    const PlaybackReport report = FinishPlayback();

    if (report.framesPlayed == 0) return Unusable(path, "the game could not start");
    std::string line = report.lastLine;
    if (!report.reproduced && !report.stopped && replay.gameVersion != GameVersion()) {
        line += " (recorded by Floeward " + replay.gameVersion + ")";
    }
    std::printf("%s\n", line.c_str());
    if (report.reproduced || (report.stopped && !options.check)) return ReplayReproduces;
    return ReplayDiverges;
}
