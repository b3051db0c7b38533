#pragma once
// Where the world ranking keeps its runs: one interface, SQLite for one machine and PostgreSQL for more behind it.
// Every run is a replay sent by a player, known by the digest of its bytes, waiting for a verification worker
// (pending), then verified or rejected. Beside the runs, each ranking name belongs to the player key whose whole
// game under it was ranked first; until then the name is nobody's. The store knows only the key's hash.
// Each run belongs to the play version (PlayVersion) it was played by, and the ranked runs of each play version
// make a board of their own: a game of a newer version cannot repeat an older one's runs, so they are never
// ranked together. An older board's runs are re-checked by the newer game (the re-check); one that still
// reproduces moves to its board, the others stay where they are, never deleted.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

enum class RunStatus { Pending, Verified, Rejected };

// "pending", "verified", "rejected": as the database and the API write them.
const char* RunStatusName(RunStatus status);
RunStatus RunStatusFromName(const std::string& name);

constexpr int RankedStageCount = 3;
// The boards of one play version: the whole game's (ranked by the total), and one per stage, 1 to
// RankedStageCount (ranked by that stage's time).
constexpr int WholeGameBoard = 0;

struct RunRecord {
    int64_t id = 0;
    RunStatus status = RunStatus::Pending;
    std::string reason;  // why it was rejected, or why a verified run is not ranked; "" otherwise
    std::string name;    // the ranking name, three letters A-Z
    // Each stage's frames (stages 1, 2, 3) for the stages the verified run cleared.
    std::array<std::optional<int>, RankedStageCount> stageFrames;
    // The ranked time: only a verified whole game (all three stages cleared) has one.
    std::optional<int> totalFrames;
    std::string submitted;  // UTC ISO 8601
    std::optional<std::string> verified;
    int claims = 0;  // how often a worker has taken it: once, unless a worker died holding it
    int playVersion = 1;
};

struct NewRun {
    std::string digest;  // of the bytes, hex; the same bytes sent again find the first run
    std::string bytes;
    std::string name;
    std::string submitted;
    std::string keyHash;  // of the key that sent it
    std::string address;  // the sender's, as the server sees it
    int playVersion = 1;  // as the replay says
};

// What one sender has asked of the workers: by its key or by its address, whichever has asked more.
struct SenderLoad {
    int pendingRuns = 0;
    double checkSeconds = 0;  // of its runs checked since a given time
};

struct SubmittedRun {
    int64_t id = 0;
    RunStatus status = RunStatus::Pending;
};

// A pending run a worker has taken until `expires`: another worker takes it again after that.
struct ClaimedRun {
    int64_t id = 0;
    std::string bytes;
};

struct RunVerdict {
    RunStatus status = RunStatus::Rejected;  // Verified or Rejected
    std::string reason;
    std::array<std::optional<int>, RankedStageCount> stageFrames;
    std::optional<int> totalFrames;
    std::string verified;  // UTC ISO 8601
    // A verified run's game itself, hex: two runs with one play digest are one game, whatever else their files
    // hold. "" for a rejected run.
    std::string playDigest;
    // The frame each stage was cleared at, in the order cleared, as the check saw them: where a verified run's
    // stages begin and end, for its input to be compared with other runs'.
    std::vector<uint32_t> clearFrames;
    // Ranked runs whose input this run's nearly copies (near_copies.h): one game with it, as a run of the same play
    // digest is.
    std::vector<int64_t> nearCopies;
    // How long the check took, and when it ended (Unix seconds): the sender's checking time.
    int64_t checkMilliseconds = 0;
    int64_t checkedAt = 0;
};

// A ranked run as a near copy is looked for among them.
struct RankedInput {
    int64_t id = 0;
    std::string bytes;
    std::vector<uint32_t> clearFrames;  // empty for a run verified before they were kept
};

// Stage times from `least` to `most`, each stage's; the runs within them are given nearest `total` first.
struct StageTimeWindow {
    std::array<int, RankedStageCount> least{};
    std::array<int, RankedStageCount> most{};
    int total = 0;
};

struct RankingRow {
    int rank = 0;
    int64_t id = 0;
    std::string name;
    std::array<int, RankedStageCount> stageFrames{};
    int totalFrames = 0;
    std::string submitted;  // UTC ISO 8601
};

struct RankingPage {
    std::vector<RankingRow> rows;
    int64_t total = 0;  // ranked runs in all
};

// The deepest row a page of the ranking is read from: a database walks every row before its offset (6 ms of
// SQLite at 100,000 on a quiet machine, 100-170 ms on a busy one, everybody else's reads waiting behind it), and
// any limit and offset is a page of its own that the page cache holds only for a moment. At 1,000 a walk costs
// under a millisecond. Rows past it are not listed.
constexpr int MostRankingOffset = 1000;

// The database cannot be reached just now (restarting, the network down): the request may be sent again later.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Safe to call from several threads at once. Times given as `now` are Unix seconds.
class RunStore {
public:
    virtual ~RunStore() = default;
    // Adds a pending run, or finds the run with the same digest.
    virtual SubmittedRun Submit(const NewRun& run) = 0;
    virtual std::optional<RunRecord> Find(int64_t id) = 0;
    virtual std::optional<std::string> Bytes(int64_t id) = 0;
    // The board of `playVersion`: its verified whole games, fastest total first, the earlier submitted first on
    // equal totals.
    virtual RankingPage Ranking(int limit, int offset, int playVersion) = 0;
    // The board of `stage` (1 to RankedStageCount) of `playVersion`, taken from the runs its whole board ranks: one
    // row per player (a key), their fastest time of the stage, the earlier sent of their runs on equal times;
    // fastest first, the earlier sent first on equal times. Its `total` counts the players on it.
    virtual RankingPage StageRanking(int stage, int limit, int offset, int playVersion) = 0;
    // The play versions below `playVersion` that have ranked runs, newest first.
    virtual std::vector<int> EarlierBoards(int playVersion) = 0;
    // Takes a pending run nobody holds (or whose holder's claim has expired) for `worker` until now + claimSeconds.
    // The senders take turns: of the runs free to take, one whose key and address were both last served longest
    // ago (a sender never served first), the oldest among equals; so one sender's backlog holds another's run
    // back by one check at most per worker. Two workers, even of two servers on one database, never hold the
    // same run.
    virtual std::optional<ClaimedRun> Claim(const std::string& worker, int64_t now, int claimSeconds) = 0;
    // Records the verdict on a run `worker` holds; false when the claim was lost to another worker meanwhile.
    // A ranked verdict whose play digest an earlier-sent ranked run has, or that nearly copies an earlier-sent
    // ranked run (its nearCopies), is kept unranked (SameGameReason); one that is earlier-sent than such a ranked
    // run takes its place, in the same transaction, so that of copies of one
    // game the first sent is ranked whichever is checked first. A run that stays ranked gives its name to its key
    // if the name is nobody's; under a name another key holds it is kept unranked (NameHeldReason). A key left
    // with no ranked run under a name it held (its run was a later copy) no longer holds it.
    virtual bool Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) = 0;
    // Takes, as Claim does, the first ranked run of a board below `playVersion` that no game of `playVersion` has
    // re-checked yet.
    virtual std::optional<ClaimedRun> ClaimRecheck(const std::string& worker, int64_t now, int claimSeconds,
                                                   int playVersion) = 0;
    // Records the re-check of a run `worker` holds: one that `reproduces` moves to the board of `playVersion`,
    // keeping its sending time; one that does not stays on its own, never to be re-checked by `playVersion` again.
    // false when the claim was lost meanwhile.
    virtual bool FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) = 0;
    // Gives back a run `worker` holds with no verdict (its check said nothing about the run): it stays pending,
    // and no worker takes it before `retryAt` (Unix seconds). False when the claim was lost meanwhile.
    virtual bool Postpone(int64_t id, const std::string& worker, int64_t retryAt) = 0;
    // Ranked runs within `window`, at most `limit` of them: those a run of those times may nearly copy.
    virtual std::vector<RankedInput> RankedWithin(const StageTimeWindow& window, int limit) = 0;
    // What the sender with the key of hash `keyHash`, or at `address`, has pending now and had checked since
    // `since` (Unix seconds); the more of the two.
    virtual SenderLoad LoadOf(const std::string& keyHash, const std::string& address, int64_t since) = 0;
    // Gives every name and run of the key of hash `from` to the key of hash `to`: a player's names move with them
    // to their new key.
    virtual void MoveKey(const std::string& from, const std::string& to) = 0;
    // The hash of the key that holds `name`; nothing while the name is nobody's.
    virtual std::optional<std::string> NameHolder(const std::string& name) = 0;
};

// Why a verified whole game is not ranked: run `earlier`, sent before it, is the same game.
std::string SameGameReason(int64_t earlier);
// Why a verified whole game is not ranked: another player's game was ranked under `name` first.
std::string NameHeldReason(const std::string& name);

// The wall clock in Unix seconds, as the store's times are given.
int64_t UnixNow();
// A time as the API writes it: "2026-12-17T14:00:31Z".
std::string IsoTime(int64_t unixSeconds);
