#include <cstdio>
#include <ctime>

#include "app/app.h"
#include "app/options.h"
#include "os/paths.h"
#include "replay_run/replay_playback.h"
#include "replay/replay_session.h"
#include "video/video_export.h"
#include "scene_services/settings_files.h"
#include "scene_services/world_ranking.h"

// Every way out of the game itself, a failed start included, is a normal end of the program; only a bad
// command line (2) and game files that cannot be found (1) end it otherwise. A replay ends it with its own
// code (see replay_playback.h).
int main(int argc, char** argv) {
    Options options;
    options.seed = static_cast<uint32_t>(std::time(nullptr));
    const int early = ParseOptions(argc, argv, options, stdout, stderr);
    if (early != RunTheGame) return early;
    if (!FindGameFiles(options.dataDir)) return options.replayFile.empty() ? 1 : ReplayUnusable;
    if (!options.videoFile.empty()) return WriteReplayVideo(options);
    if (!options.replayFile.empty()) return PlayReplay(options);
    RecordGames(true);
    KeepRankingServerOption(options.rankingServer);
    StartWorldRanking();
    RunApp(options);
    StopWorldRanking();
    RecordGames(false);
    return 0;
}
