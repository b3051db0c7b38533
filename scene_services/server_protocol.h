#pragma once
// What the game and the world ranking's server (floeward-server) agree on, written once for both: the check the
// server has the game run on a sent replay (`floeward --replay FILE --check`: its exit codes and the lines it
// prints), and the HTTP API the game talks to (paths, the run's size, the key's header, the ranking name). The
// server includes this header alone of the game's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The check's exit codes: the replay reproduces its game (or was stopped with Escape while watched), it
// diverges, or it cannot be played at all (one "cannot play" line on stderr says why). Any other exit is a
// failure of the check itself, not a verdict on the run.
constexpr int ReplayReproduces = 0;
constexpr int ReplayDiverges = 1;
constexpr int ReplayUnusable = 2;

// What the check prints on stdout for each stage cleared, in the order cleared:
// "stage N: T s, cleared at frame F", T the stage's time (for people), F the frame of the game it was cleared at.
struct StageClearLine {
    int stage = 0;
    int stageFrames = 0;        // the stage's own time, shown as T
    uint32_t clearedAtFrame = 0;
};
std::string StageClearLineText(const StageClearLine& cleared);
// The stage and frame F of a stage-clear line (without its newline); nothing for any other line. The time shown
// is not read back: it is the stage's frames rounded for people.
std::optional<StageClearLine> ParseStageClearLine(std::string_view line);

// The one stderr line of a replay that cannot be played: "floeward: cannot play FILE: WHY".
std::string CannotPlayLine(std::string_view file, std::string_view why);
// WHY of such a line about `file`; the line as it is when it is not one.
std::string_view CannotPlayReason(std::string_view line, std::string_view file);

// A run sent is at most this size, and a run fetched no larger.
constexpr size_t MostRunBytes = 256 * 1024;
// The headers a run is sent with: the player's key for this server, and the proof that the sender holds the
// secret an older game sent itself (scene_services/player_key.h).
constexpr const char* PlayerKeyHeader = "X-Floeward-Key";
constexpr const char* OldKeyProofHeader = "X-Floeward-Old-Key-Proof";
// A ranking name: three letters A-Z (the name entry's letters).
constexpr size_t RankingNameLetters = 3;
bool IsRankingName(std::string_view name);

// The API's paths, below the server's address.
constexpr const char* RunsApiPath = "/api/runs";        // POST ?name=NAME a run; GET /ID its verdict
constexpr const char* RankingApiPath = "/api/ranking";  // GET ?limit=N&offset=M the ranking's rows
// The ranking's boards of one play version, asked for with board=NAME: the whole game's (0, "game", the board
// without one) and each stage's (1 to 3, "stage1" to "stage3").
constexpr int RankingBoardCount = 4;
std::string RankingBoardName(int board);
// The board a name asks for; nothing for a name that is not one.
std::optional<int> RankingBoardFromName(std::string_view name);
// GET a run's replay bytes: "/runs/ID.flr".
std::string RunFilePath(int64_t id);
