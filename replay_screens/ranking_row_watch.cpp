// The ranking table's rows watched again: a row's run is kept in the replays under a name that carries the row's
// name and total frames (replay_store.h), as long as the row stands. A row of the world ranking's has its run
// fetched from the server into a file of its own (scene_services/world_ranking.h) before it is watched.

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "replay/replay_listing.h"
#include "replay/replay_file.h"
#include "replay_screens/replay_viewer.h"
#include "scene_services/scene_makers.h"

bool RankingRowHasReplay(const char* name, int frames) { return ReplayOfRankingRow(name, frames).has_value(); }

namespace {

Scenes* WatchReplayFile(const std::string& path, WayBack wayBack) {
    Replay replay;
    try {
        if (!ReadReplay(path, replay).empty()) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return new ReplayViewerScene(std::move(replay), std::move(wayBack));
}

}  // namespace

Scenes* MakeWatchRankingRowScene(const char* name, int frames, int row) {
    const std::optional<ListedReplay> listed = ReplayOfRankingRow(name, frames);
    if (!listed) return nullptr;
    return WatchReplayFile(ListedReplayPath(*listed), [row] { return MakeRankingScene(row); });
}

Scenes* MakeWatchWorldRunScene(const std::string& path, int board, int row) {
    return WatchReplayFile(path, [board, row] { return MakeWorldRankingScene(board, row); });
}
