#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "os/child_process.h"
#include "os/paths.h"
#include "replay/replay_command.h"
#include "replay/replay_session.h"
#include "replay_run/replay_playback.h"
#include "scene_services/settings_files.h"
#include "scene_services/world_ranking.h"

namespace {

// --replay FILE --video OUT is the video writer's work, the one program that maps the encoders: it runs in
// this one's place with the same command line, so its output, exit code and a Ctrl+C are the command's own.
int HandVideoOver(int argc, char** argv, const Options& options) {
    const std::string program = GameProgramPath(VideoProgramName);
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    const std::string why = program.empty() ? "this program's own place is unknown" : RunInstead(arguments);
    std::fprintf(stderr, "floeward: cannot write %s: %s cannot run (%s)\n", options.videoFile.c_str(),
                 program.empty() ? VideoProgramName : program.c_str(), why.c_str());
    return ReplayUnusable;
}

}  // namespace

// Every way out of the game itself, a failed start included, is a normal end of the program; only a bad
// command line (2) and game files that cannot be found (1) end it otherwise. A replay ends it with its own
// code (see replay_command.h).
int main(int argc, char** argv) {
    Options options;
    options.seed = static_cast<uint32_t>(std::time(nullptr));
    const int early = ParseOptions(argc, argv, options, stdout, stderr);
    if (early != RunTheGame) return early;
    if (!options.videoFile.empty()) return HandVideoOver(argc, argv, options);
    if (!FindGameFiles(options.dataDir)) return options.replayFile.empty() ? 1 : ReplayUnusable;
    if (!options.replayFile.empty()) return PlayReplay(options);
    RecordGames(true);
    KeepRankingServerOption(options.rankingServer);
    StartWorldRanking();
    RunApp(options);
    StopWorldRanking();
    RecordGames(false);
    return 0;
}
