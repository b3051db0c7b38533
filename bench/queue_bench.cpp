// The ranking's queue and copies at scale, on a fresh SQLite file (or the empty database FLOEWARD_BENCH_DB names,
// as --db does):
//   - a worker's claim, with the senders taking turns, while range(0) runs of 100 senders wait;
//   - a ranked verdict's search for near copies (the ranked runs near its stage times, at most MostNearCandidates
//     of them, each replay's input compared stage by stage) among range(0) ranked runs, half of them at the
//     committed whole game's very times: the worst case, every candidate read and compared.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "bench/game_files.h"
#include "replay/replay.h"
#include "server/near_copies.h"
#include "server/store_open.h"

namespace {

constexpr int Senders = 100;

std::unique_ptr<RunStore> OpenStore(const GameFiles& folder) {
    const char* named = std::getenv("FLOEWARD_BENCH_DB");
    return OpenRunStore(named ? named : "sqlite:" + (folder.Folder() / "runs.sqlite").string());
}

// Each sender under a name of its own, so that all of their whole games are ranked.
NewRun RunFrom(int run, const std::string& bytes) {
    const int sender = run % Senders;
    const std::string name = {static_cast<char>('A' + sender / 26), static_cast<char>('A' + sender % 26), 'Q'};
    return {"run " + std::to_string(run), bytes, name, IsoTime(UnixNow()), "key " + std::to_string(sender),
            "address " + std::to_string(sender)};
}

void BM_FairClaim(benchmark::State& state) {
    GameFiles folder;
    const std::unique_ptr<RunStore> store = OpenStore(folder);
    const int waiting = static_cast<int>(state.range(0));
    int sent = 0;
    for (; sent < waiting; ++sent) store->Submit(RunFrom(sent, "bytes"));
    RunVerdict rejected;
    rejected.reason = "does not reproduce";
    for (auto _ : state) {
        const auto claimed = store->Claim("bench", UnixNow(), 600);
        if (!claimed) {
            state.SkipWithError("nothing to claim");
            return;
        }
        store->Finish(claimed->id, "bench", rejected);
        store->Submit(RunFrom(sent++, "bytes"));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NearCopySearch(benchmark::State& state) {
    GameFiles folder;
    const std::unique_ptr<RunStore> store = OpenStore(folder);
    std::ifstream file(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/full.flr", std::ios::binary);
    const std::string full{std::istreambuf_iterator<char>(file), {}};
    Replay replay;
    if (const std::string why = DecodeReplay(full, replay); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The committed game's clears as its check prints them.
    RunVerdict game;
    game.status = RunStatus::Verified;
    game.clearFrames = {4546, 10236, 16278};
    for (const ReplayClearedStage& cleared : replay.outcome.cleared) game.stageFrames[cleared.stage - 1] = cleared.frames;
    game.totalFrames = *game.stageFrames[0] + *game.stageFrames[1] + *game.stageFrames[2];
    const int ranked = static_cast<int>(state.range(0));
    for (int run = 0; run < ranked; ++run) {
        // Half at the game's times, half spread far from them; each its own bytes, its own play digest.
        replay.gameVersion = "bench " + std::to_string(run);
        RunVerdict verdict = game;
        if (run % 2 == 1) {
            verdict.stageFrames[2] = *game.stageFrames[2] + 100 + run;
            verdict.totalFrames = *game.totalFrames + 100 + run;
        }
        verdict.playDigest = replay.gameVersion;
        const int64_t id = store->Submit(RunFrom(run, EncodeReplay(replay))).id;
        store->Claim("bench", UnixNow(), 600);
        store->Finish(id, "bench", verdict);
    }
    size_t copies = 0;
    for (auto _ : state) copies = NearCopiesOf(*store, full, game).size();
    if (copies == 0) state.SkipWithError("no near copy found");
    state.counters["copies"] = static_cast<double>(copies);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_FairClaim)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearCopySearch)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
