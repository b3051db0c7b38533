/*
 * Takes a recorded game from its file to an exit code. PlayReplay reads and checks the file, then
 * hands the replay either to the video export or to PlayReadReplay, which runs it through
 * RunReplay and turns the report into a printed line and a code. RunReplay sets up state the whole
 * program shares (the replay session, the user files' protection, the PresentFrame hook) before
 * RunApp, and undoes it afterwards.
 */
#include "replay/replay_playback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "app/app.h"
#include "kit/kit.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay/replay_session.h"
#include "replay/video_export.h"

namespace {

// RunApp is given a scene maker without arguments, so RunReplay leaves the stage and mode here for
// MakeReplayGame to pick up.
int StageOfReplay = 1;
bool PracticeOfReplay = false;

Scenes* MakeReplayGame() { return MakeGameOfReplay(StageOfReplay, PracticeOfReplay); }

// The file's bytes, or "" with `why` set. Only a regular file is read: opening a FIFO without waiting for its
// writer lets it be refused rather than hang the game.
std::string ReadWholeFile(const std::string& path, std::string& why) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        why = std::string("cannot open it (") + std::strerror(errno) + ")";
        return "";
    }
    struct stat status {};
    std::string bytes;
    if (fstat(file, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<uintmax_t>(status.st_size) > ReplayMostBytes) {
        why = "far too large for a replay";
    } else {
        // Read at its size once, so that the bytes cost no more than the file.
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t got = 0;
        ssize_t readNow = 0;
        // read may return less than asked, hence the loop; should the file have shrunk meanwhile,
        // a 0 ends it and bytes is cut to what came.
        while (got < bytes.size() && (readNow = read(file, bytes.data() + got, bytes.size() - got)) > 0) {
            got += static_cast<size_t>(readNow);
        }
        if (readNow < 0) why = std::strerror(errno);
        bytes.resize(got);
    }
    close(file);
    if (bytes.empty() && why.empty()) why = "empty, not a Floeward replay";
    return why.empty() ? bytes : "";
}

int Unusable(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "floeward: cannot play %s: %s\n", path.c_str(), why.c_str());
    return ReplayUnusable;
}

int PlayReadReplay(const Options& options, Replay&& replay) {
    // Copied now, because replay is moved away in the next statement.
    const std::string recordedBy = replay.gameVersion;
    const PlaybackReport report =
        RunReplay(options, std::move(replay), options.check, options.check ? GfxDropFrame : GfxPresent);
    if (report.framesPlayed == 0) return Unusable(options.replayFile, "the game could not start");
    std::string line = report.lastLine;
    // Another game version is only a hint added to a divergence, not a reason to refuse the
    // replay.
    if (!report.reproduced && !report.stopped && recordedBy != GameVersion()) {
        line += " (recorded by Floeward " + PrintableText(recordedBy) + ")";
    }
    std::printf("%s\n", line.c_str());
    // Stopping a watched replay counts as success, but a check that was stopped does not.
    if (report.reproduced || (report.stopped && !options.check)) return ReplayReproduces;
    return ReplayDiverges;
}

}  // namespace

std::string ReadReplay(const std::string& path, Replay& replay, bool anyPlayVersion) {
    std::string why;
    const std::string bytes = ReadWholeFile(path, why);
    if (!why.empty()) return why;
    why = DecodeReplay(bytes, replay);
    // The cheap test goes first: DataFilesDiffer reads the play data files through to digest them.
    // anyPlayVersion waives the version alone.
    if (why.empty() && !anyPlayVersion) why = PlayVersionDiffers(replay.playVersion);
    return why.empty() ? DataFilesDiffer(replay) : why;
}

std::string PlayVersionDiffers(int recorded) {
    if (recorded == PlayVersion) return "";
    return "recorded with play version " + std::to_string(recorded) + ", this game plays version " +
           std::to_string(PlayVersion);
}

PlaybackReport RunReplay(const Options& options, Replay&& replay, bool stopAtDivergence, int (*present)()) {
    StageOfReplay = replay.stage;
    PracticeOfReplay = replay.practice;
    // Has to come before RunApp, since the session must already be playing when the game begins.
    // Stage and mode are read above, before replay is moved.
    StartPlayback(std::move(replay), stopAtDivergence);
    // A replay plays through the name entry like the game did, but the player's ranking stays as it is.
    KeepUserFilesUnchanged(true);
    PresentFrame = present;
    RunApp(options, MakeReplayGame);
    PresentFrame = GfxPresent;
    KeepUserFilesUnchanged(false);
    return FinishPlayback();
}

int PlayReplay(const Options& options) {
    const std::string& path = options.replayFile;
    try {
        Replay replay;
        const std::string why = ReadReplay(path, replay, options.anyPlayVersion);
        if (!why.empty()) return Unusable(path, why);
        if (!options.videoFile.empty()) return WriteReplayVideo(options, std::move(replay));
        return PlayReadReplay(options, std::move(replay));
    } catch (const std::bad_alloc&) {
        return Unusable(path, "out of memory");
    }
}
