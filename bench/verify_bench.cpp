// Verification throughput: the committed whole game (tests/replays/full.flr) verified by floeward-server's two
// workers (each run taken from its store, checked by the game in a limited child process with a scratch folder,
// its verdict written back), in runs a second, beside the game's own `--check` of the same replay run two at a
// time. The goal: the workers at most 20 % below the bare checks. The figures stand for a two-core machine when
// the benchmark runs under `taskset -c 0,1`. The store is a fresh SQLite file, or the database that
// FLOEWARD_BENCH_DB names as --db does (an empty PostgreSQL database: postgresql://...).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "bench/game_files.h"
#include "replay/replay.h"
#include "server/store_open.h"
#include "server/verify_workers.h"
#include "tests/support/game_check_process.h"

namespace {

constexpr int Workers = 2;
constexpr int RunsPerIteration = 8;

std::string WholeGame() {
    std::ifstream file(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/full.flr", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void BM_GameCheckAlone(benchmark::State& state) {
    GameFiles folder;
    const std::string replayPath = (folder.Folder() / "full.flr").string();
    std::ofstream(replayPath, std::ios::binary) << WholeGame();
    std::atomic<bool> reproduced = true;
    for (auto _ : state) {
        std::vector<std::thread> checkers;
        for (int checker = 0; checker < Workers; ++checker) {
            checkers.emplace_back([&] {
                for (int run = 0; run < RunsPerIteration / Workers; ++run) {
                    if (!GameCheckReproduces(replayPath, "/dev/null")) reproduced = false;
                }
            });
        }
        for (std::thread& checker : checkers) checker.join();
    }
    if (!reproduced) state.SkipWithError("the whole game did not reproduce");
    state.SetItemsProcessed(state.iterations() * RunsPerIteration);
}

void BM_ServerVerification(benchmark::State& state) {
    GameFiles folder;
    const char* named = std::getenv("FLOEWARD_BENCH_DB");
    const std::unique_ptr<RunStore> owned =
        OpenRunStore(named ? named : "sqlite:" + (folder.Folder() / "runs.sqlite").string());
    RunStore& store = *owned;
    VerifySettings settings;
    settings.check.game = FLOEWARD_PROGRAM;
    settings.check.gameData = FLOEWARD_SOURCE_DIR;
    settings.scratchFolder = folder.Folder().string();
    settings.workers = Workers;
    VerifyWorkers workers(store, settings);
    Replay replay;
    if (const std::string why = DecodeReplay(WholeGame(), replay); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    int sent = 0;
    for (auto _ : state) {
        std::vector<int64_t> ids;
        for (int run = 0; run < RunsPerIteration; ++run) {
            // Each run its own file: the version of the game it names, which the re-play does not read. All but the
            // first are verified as the same game as the first, as a copy sent again is.
            replay.gameVersion = "bench " + std::to_string(++sent);
            const std::string bytes = EncodeReplay(replay);
            ids.push_back(store.Submit({replay.gameVersion, bytes, "ABC", IsoTime(UnixNow()), "", "", replay.playVersion}).id);
            workers.Wake();
        }
        for (const int64_t id : ids) {
            std::optional<RunRecord> run;
            while ((run = store.Find(id)) && run->status == RunStatus::Pending) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!run || run->status != RunStatus::Verified || !run->stageFrames[2]) {
                state.SkipWithError("the whole game was not verified");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * RunsPerIteration);
}

BENCHMARK(BM_GameCheckAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ServerVerification)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace
