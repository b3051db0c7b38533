#pragma once
// The game's side of the world ranking: runs sent, the top ten read, a run of it fetched to be watched. All of
// the talking happens on one thread of its own (os/http_client), so the frame loop never waits for it: the
// game thread asks, and reads what the thread has found so far.
//
// Sending: while the world ranking is on (ranking.txt), each whole game that ends with its name entered goes
// into the outbox (run_outbox.h) with that name and is sent, with the player's key for that server and the proof
// of the player's old key (player_key.h; never the secret itself), as POST <server>/api/runs?name=NAME. The
// replay and the name are all a run tells the server; the key only says which player claims the name. The
// server's answer's status decides what becomes of it, whatever its body (read up to a cap):
//   202: sent, out of the outbox;
//   400, 409, 413: refused for good, out of the outbox, one stderr line with the server's reason;
//   anything else (429, 5xx, no connection, a timeout): kept, and tried again at the next start and while the
//   game runs, after RetryFirstMinutes, then twice as long each time up to RetryMostMinutes.
// Nothing is sent while off: runs ended then are not kept, and runs kept from before wait.

#include <cstdint>
#include <string>
#include <vector>

#include "scene_services/settings_files.h"

constexpr int RetryFirstMinutes = 2;
constexpr int RetryMostMinutes = 32;
// The top ten of the World page.
constexpr int WorldTopCount = 10;

// Reads "ranking.txt" and starts the thread, which sends what the outbox holds when the ranking is on. For the
// game itself; tests and tools that never start it send nothing.
void StartWorldRanking();
// Abandons a request in flight (a run being sent stays in the outbox for next time) and ends the thread; returns
// within a fraction of a second.
void StopWorldRanking();
// The settings the thread follows from now on (Config's OK); a send of the outbox follows when they are on.
void UseRankingSettings(const RankingSettings& settings);

// A whole game's replay, its name entered: kept in the outbox and sent, when the ranking is on and started.
void SendRunToWorld(const std::string& replayBytes, const std::string& name);

struct WorldSending {
    int waiting = 0;  // runs left in the outbox after the last pass over it
};
WorldSending WorldSendingNow();

struct WorldRow {
    int rank = 0;
    int64_t id = 0;
    std::string name;
    int frames = 0;  // the board's time: the whole game's total, or the stage's on a stage's board
};
enum class WorldListState { Off, Loading, Offline, Shown };
struct WorldTopTen {
    WorldListState state = WorldListState::Off;
    std::vector<WorldRow> rows;
};
// Fetches the top ten of `board` (the whole game's, 0, or a stage's, 1 to 3, as server_protocol.h names them) of
// this game's play version anew (GET <server>/api/ranking?limit=10&
// play_version=PlayVersion, and &board=stageN for a stage's); Off at once when the ranking is off.
void AskForWorldTopTen(int board);
WorldTopTen WorldTopTenNow();

enum class WorldRunState { None, Loading, Failed, Ready };
struct WorldRunFetch {
    WorldRunState state = WorldRunState::None;
    std::string path;  // Ready: the replay's file, "world-run.flr" in the per-user folder
};
// Fetches the replay of a world row (GET <server>/runs/<id>.flr); Failed at once when the ranking is off.
void AskForWorldRun(int64_t id);
// Where the fetch asked for stands; a replay just arrived is written to its file here, on the game's thread.
WorldRunFetch WorldRunNow();
