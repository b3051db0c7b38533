#include <cstdio>
#include <ctime>

#include "app/options.h"
#include "os/paths.h"
#include "replay/replay_command.h"
#include "video/video_export.h"

// floeward-video --replay FILE --video OUT [--scale S] [--progress] [--data-dir DIR] [--lang L]: the game's own
// options, of which it needs the replay and the video; its exit code is the video export's (replay_command.h).
int main(int argc, char** argv) {
    Options options;
    options.seed = static_cast<uint32_t>(std::time(nullptr));
    const int early = ParseOptions(argc, argv, options, stdout, stderr);
    if (early != RunTheGame) return early;
    if (options.videoFile.empty()) {
        std::fprintf(stderr, "%s: writes a replay's video: %s --replay FILE --video OUT [--scale S]\n",
                     VideoProgramName, VideoProgramName);
        return ExitBadUsage;
    }
    if (!FindGameFiles(options.dataDir)) return ReplayUnusable;
    return WriteReplayVideo(options);
}
