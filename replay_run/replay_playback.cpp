/*
 * Plays a recorded game back through the ordinary app loop and turns the result into a line on
 * stdout and an exit code. PlayReplay reads the file and RunReplay queues the replay with
 * StartPlayback before RunApp builds the game, then collects the report with FinishPlayback once
 * the app returns. A replay that cannot be read, or that never got a frame played, ends in
 * CannotPlayReplay instead.
 */
#include "replay_run/replay_playback.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "app/app.h"
#include "kit/kit.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_session.h"
#include "scene_services/scene_makers.h"

namespace {

int PlayReadReplay(const Options& options, Replay&& replay) {
    // Copied first, because the move into RunReplay below gives the replay's contents away.
    const std::string recordedBy = replay.gameVersion;
    const PlaybackReport report =
        RunReplay(options, std::move(replay), options.check, options.check ? GfxDropFrame : GfxPresent);
    if (report.framesPlayed == 0) return CannotPlayReplay(options.replayFile, "the game could not start");
    std::string line = report.lastLine;
    if (!report.reproduced && !report.stopped && recordedBy != GameVersion()) {
        line += " (recorded by Floeward " + PrintableText(recordedBy) + ")";
    }
    std::printf("%s\n", line.c_str());
    // Being stopped counts as success only when watching; a check that was stopped has not proved
    // the remaining frames, so it returns ReplayDiverges.
    if (report.reproduced || (report.stopped && !options.check)) return ReplayReproduces;
    return ReplayDiverges;
}

}  // namespace

int CannotPlayReplay(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "%s\n", CannotPlayLine(path, why).c_str());
    return ReplayUnusable;
}

PlaybackReport RunReplay(const Options& options, Replay&& replay, bool stopAtDivergence, int (*present)()) {
    // Read before the move below, for the scene maker to use once RunApp is under way.
    const int stage = replay.stage;
    const bool practice = replay.practice;
    StartPlayback(std::move(replay), stopAtDivergence);
    // A replay plays through the name entry like the game did, but the player's ranking stays as it is.
    KeepUserFilesUnchanged(true);
    PresentFrame = present;
    RunApp(options, [stage, practice] { return MakeGameOfReplay(stage, practice); });
    PresentFrame = GfxPresent;
    KeepUserFilesUnchanged(false);
    return FinishPlayback();
}

int PlayReplay(const Options& options) {
    const std::string& path = options.replayFile;
    try {
        Replay replay;
        const std::string why = ReadReplay(path, replay, options.anyPlayVersion);
        if (!why.empty()) return CannotPlayReplay(path, why);
        return PlayReadReplay(options, std::move(replay));
    } catch (const std::bad_alloc&) {
        return CannotPlayReplay(path, "out of memory");
    }
}
