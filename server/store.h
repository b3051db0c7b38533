#pragma once
// Where the world ranking keeps its runs: one interface, SQLite for one machine and PostgreSQL for more behind it.
// Every run is a replay sent by a player, known by the digest of its bytes, waiting for a verification worker
// (pending), then verified or rejected. Beside the runs, each ranking name belongs to the player key that first
// sent a run under it; the store knows only the key's hash.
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
    int playVersion = 1;  // as the replay says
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

enum class NameClaim { Claimed, AlreadyThisKey, AnotherKey };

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
    // The play versions below `playVersion` that have ranked runs, newest first.
    virtual std::vector<int> EarlierBoards(int playVersion) = 0;
    // Takes the oldest pending run nobody holds (or whose holder's claim has expired) for `worker` until
    // now + claimSeconds. Two workers, even of two servers on one database, never hold the same run.
    virtual std::optional<ClaimedRun> Claim(const std::string& worker, int64_t now, int claimSeconds) = 0;
    // Records the verdict on a run `worker` holds; false when the claim was lost to another worker meanwhile.
    // A ranked verdict whose play digest an earlier-sent ranked run has is kept unranked (SameGameReason); one that
    // is earlier-sent than such a ranked run takes its place, in the same transaction, so that of copies of one
    // game the first sent is ranked whichever is checked first.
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
    // Gives `name` to the key whose hash is `keyHash` unless another key holds it; `now` is when (ISO 8601).
    virtual NameClaim ClaimName(const std::string& name, const std::string& keyHash, const std::string& now) = 0;
};

// Why a verified whole game is not ranked: run `earlier`, sent before it, is the same game.
std::string SameGameReason(int64_t earlier);

// The wall clock in Unix seconds, as the store's times are given.
int64_t UnixNow();
// A time as the API writes it: "2026-12-17T14:00:31Z".
std::string IsoTime(int64_t unixSeconds);
