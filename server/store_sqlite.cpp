/*
 * Keeps the runs in one SQLite file over a single connection, which mutex_ gives to one public
 * call at a time. A run enters as pending through Submit, is lent to a worker by Claim, and is
 * settled by Finish, which in one transaction records the verdict, leaves one ranked run per game
 * and decides who holds the name. A run is ranked while its status is 'verified' and total_frames
 * is set; triggers count such runs per play version in ranked_boards. ClaimRecheck and
 * FinishRecheck move ranked runs from older boards to a newer one.
 */
#include "server/store_sqlite.h"

#include <sqlite3.h>

#include "server/sqlite_statement.h"
#include "server/stage_board_queries.h"
#include "server/stored_numbers.h"

namespace {

// The schema's migrations, oldest first: migration i brings the schema to version i + 1. Append, never edit.
constexpr const char* Migrations[] = {
    R"(CREATE TABLE runs (
         id INTEGER PRIMARY KEY,
         digest TEXT NOT NULL UNIQUE,
         bytes BLOB NOT NULL,
         status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'verified', 'rejected')),
         reason TEXT NOT NULL DEFAULT '',
         name TEXT NOT NULL,
         stage1_frames INTEGER,
         stage2_frames INTEGER,
         stage3_frames INTEGER,
         total_frames INTEGER,
         submitted TEXT NOT NULL,
         verified TEXT,
         claimed_by TEXT,
         claim_expires INTEGER);
       CREATE INDEX runs_pending ON runs (status, claim_expires);
       CREATE INDEX runs_ranking ON runs (total_frames, submitted) WHERE status = 'verified';)",
    R"(CREATE TABLE names (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, claimed TEXT NOT NULL);
       ALTER TABLE runs ADD COLUMN claims INTEGER NOT NULL DEFAULT 0;)",
    // The ranking's reads: with an index that begins with the status, SQLite sorted every verified run to give
    // ten of them, and counting them all for each page took as long again. The pending runs' index now holds only
    // them, the ranking's holds its whole order, and the ranked runs' count is kept as they change.
    R"(DROP INDEX runs_pending;
       CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending';
       DROP INDEX runs_ranking;
       CREATE INDEX runs_ranking ON runs (total_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE TABLE ranked_runs (total INTEGER NOT NULL);
       INSERT INTO ranked_runs SELECT count(*) FROM runs WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE TRIGGER runs_ranked_added AFTER INSERT ON runs
         WHEN NEW.status = 'verified' AND NEW.total_frames IS NOT NULL
         BEGIN UPDATE ranked_runs SET total = total + 1; END;
       CREATE TRIGGER runs_ranked_changed AFTER UPDATE OF status, total_frames ON runs
         WHEN (OLD.status = 'verified' AND OLD.total_frames IS NOT NULL) IS NOT
              (NEW.status = 'verified' AND NEW.total_frames IS NOT NULL)
         BEGIN
           UPDATE ranked_runs SET total = total + iif(NEW.status = 'verified' AND NEW.total_frames IS NOT NULL, 1, -1);
         END;
       CREATE TRIGGER runs_ranked_removed AFTER DELETE ON runs
         WHEN OLD.status = 'verified' AND OLD.total_frames IS NOT NULL
         BEGIN UPDATE ranked_runs SET total = total - 1; END;)",
    // What the re-play proved of a verified run's game, so that a copy sent again with its unread bytes changed
    // is known as the same game.
    R"(ALTER TABLE runs ADD COLUMN play_digest TEXT;
       CREATE INDEX runs_play_digest ON runs (play_digest, id) WHERE play_digest IS NOT NULL;)",
    // A board per play version: every run so far was played by version 1. A ranked run of an older board is
    // re-checked once by each newer play version (rechecked_version is the newest that did).
    R"(ALTER TABLE runs ADD COLUMN play_version INTEGER NOT NULL DEFAULT 1;
       ALTER TABLE runs ADD COLUMN rechecked_version INTEGER NOT NULL DEFAULT 1;
       UPDATE runs SET rechecked_version = play_version;
       DROP INDEX runs_ranking;
       CREATE INDEX runs_ranking ON runs (play_version, total_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;
       DROP TRIGGER runs_ranked_added;
       DROP TRIGGER runs_ranked_changed;
       DROP TRIGGER runs_ranked_removed;
       DROP TABLE ranked_runs;
       CREATE TABLE ranked_boards (play_version INTEGER PRIMARY KEY, total INTEGER NOT NULL);
       INSERT INTO ranked_boards SELECT play_version, count(*) FROM runs
         WHERE status = 'verified' AND total_frames IS NOT NULL GROUP BY play_version;
       CREATE TRIGGER runs_ranked_added AFTER INSERT ON runs
         WHEN NEW.status = 'verified' AND NEW.total_frames IS NOT NULL
         BEGIN
           INSERT INTO ranked_boards VALUES (NEW.play_version, 1)
             ON CONFLICT (play_version) DO UPDATE SET total = total + 1;
         END;
       CREATE TRIGGER runs_ranked_changed AFTER UPDATE OF status, total_frames, play_version ON runs
         BEGIN
           UPDATE ranked_boards SET total = total - 1
             WHERE play_version = OLD.play_version AND OLD.status = 'verified' AND OLD.total_frames IS NOT NULL;
           INSERT INTO ranked_boards SELECT NEW.play_version, 1
             WHERE NEW.status = 'verified' AND NEW.total_frames IS NOT NULL
             ON CONFLICT (play_version) DO UPDATE SET total = total + 1;
         END;
       CREATE TRIGGER runs_ranked_removed AFTER DELETE ON runs
         WHEN OLD.status = 'verified' AND OLD.total_frames IS NOT NULL
         BEGIN UPDATE ranked_boards SET total = total - 1 WHERE play_version = OLD.play_version; END;)",
    // A name belongs to the key whose whole game under it was ranked first, no longer to the first key that sent
    // anything under it: each run keeps its sender's key, and a name whose holder has no ranked run under it is
    // nobody's again. Every run sent before was sent by its name's holder (any other key was refused).
    R"(ALTER TABLE runs ADD COLUMN key_hash TEXT;
       UPDATE runs SET key_hash = (SELECT key_hash FROM names WHERE names.name = runs.name);
       CREATE INDEX runs_ranked_names ON runs (name, key_hash) WHERE status = 'verified' AND total_frames IS NOT NULL;
       DELETE FROM names WHERE NOT EXISTS (SELECT 1 FROM runs WHERE runs.name = names.name
         AND runs.key_hash = names.key_hash AND runs.status = 'verified' AND runs.total_frames IS NOT NULL);)",
    // Where a verified run's stages end, so that a later run's input can be compared with its stage by stage.
    "ALTER TABLE runs ADD COLUMN clear_frames TEXT;",
    // Each sender's share of the workers: who sent a run (its address beside its key), how long its check took,
    // and when each sender (by key, by address) was last served.
    R"(ALTER TABLE runs ADD COLUMN address TEXT;
       ALTER TABLE runs ADD COLUMN check_ms INTEGER;
       ALTER TABLE runs ADD COLUMN checked_at INTEGER;
       CREATE INDEX runs_pending_keys ON runs (key_hash) WHERE status = 'pending';
       CREATE INDEX runs_pending_addresses ON runs (address) WHERE status = 'pending';
       CREATE INDEX runs_checked_keys ON runs (key_hash, checked_at) WHERE checked_at IS NOT NULL;
       CREATE INDEX runs_checked_addresses ON runs (address, checked_at) WHERE checked_at IS NOT NULL;
       CREATE TABLE sender_turns (sender TEXT PRIMARY KEY, turn INTEGER NOT NULL);)",
    // Each stage's board: the ranked runs of a board by player (a run sent with no key is a player of its own),
    // each player's in the stage's order, so that the first of each is read without sorting them all.
    R"(CREATE INDEX runs_stage1_best ON runs (play_version, coalesce(key_hash, '#' || id), stage1_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE INDEX runs_stage2_best ON runs (play_version, coalesce(key_hash, '#' || id), stage2_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE INDEX runs_stage3_best ON runs (play_version, coalesce(key_hash, '#' || id), stage3_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;)",
};

// Several servers may share the file: a writer waits this long for another's write.
constexpr int BusyTimeoutMs = 10000;

}  // namespace

SqliteRunStore::SqliteRunStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite gives back a handle even when opening fails, unless it could not allocate one.
        // The message belongs to that handle, so it is copied before the close; sqlite3_close does
        // nothing on null.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw SqliteError("cannot open " + path + ": " + why);
    }
    try {
        // Set before the first statement, since the switch to WAL and the migration may already
        // meet another server's lock.
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
        SqliteExecute(db_, "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
        Migrate();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle has to
        // be closed here.
        sqlite3_close(db_);
        throw;
    }
}

SqliteRunStore::~SqliteRunStore() { sqlite3_close(db_); }

// Brings the schema from its recorded version to the newest in one transaction, so a failure part
// way leaves the database as it was. A database at version 6 runs Migrations[6], [7] and [8] and
// records versions 7, 8 and 9; a new one starts at 0 and runs them all.
void SqliteRunStore::Migrate() {
    // Takes the write lock before the version is read. With a plain BEGIN two servers starting
    // together could both read the same version and both try the same migration; here the second
    // waits and then finds the work done.
    SqliteExecute(db_, "BEGIN IMMEDIATE");
    try {
        SqliteExecute(db_, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // The version's query is done with before any migration runs: an open statement keeps a table from
        // being dropped.
        const int64_t version = [this] {
            SqliteStatement current(db_, "SELECT coalesce(max(version), 0) FROM schema_version");
            current.Step();
            return current.Integer(0);
        }();
        constexpr int64_t latest = sizeof Migrations / sizeof Migrations[0];
        // Thrown before any migration runs: a server that does not know the newer schema must not
        // write to it.
        if (version > latest) throw SqliteError("the database's schema is newer than this server's");
        for (int64_t next = version; next < latest; ++next) {
            SqliteExecute(db_, Migrations[next]);
            SqliteStatement(db_, "INSERT INTO schema_version (version) VALUES (?)").Bind(1, next + 1).Run();
        }
        SqliteExecute(db_, "COMMIT");
    } catch (...) {
        // Its result is ignored, so the error that led here is the one the caller sees.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int SqliteRunStore::SchemaVersion() {
    std::lock_guard lock(mutex_);
    SqliteStatement query(db_, "SELECT max(version) FROM schema_version");
    query.Step();
    return static_cast<int>(query.Integer(0));
}

// Stores a run once per digest. A second sending of the same digest inserts nothing and gets the
// id and present status of the stored run, whose name, key and address stay those of the first
// sending.
SubmittedRun SqliteRunStore::Submit(const NewRun& run) {
    std::lock_guard lock(mutex_);
    // ?5 fills both play_version and rechecked_version: a run sent for version 3 counts as already
    // checked by 3, so ClaimRecheck offers it from version 4 on.
    SqliteStatement(db_,
                    "INSERT INTO runs (digest, bytes, name, submitted, play_version, rechecked_version, key_hash, "
                    "address) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7) ON CONFLICT (digest) DO NOTHING")
        .Bind(1, run.digest)
        .BindBlob(2, run.bytes)
        .Bind(3, run.name)
        .Bind(4, run.submitted)
        .Bind(5, static_cast<int64_t>(run.playVersion))
        .Bind(6, run.keyHash)
        .Bind(7, run.address)
        .Run();
    // Looked up by digest and not by the last inserted row id, which would belong to some other
    // run when the insert found a conflict.
    SqliteStatement query(db_, "SELECT id, status FROM runs WHERE digest = ?");
    query.Bind(1, run.digest);
    if (!query.Step()) throw SqliteError("a run just stored cannot be found");
    return {query.Integer(0), RunStatusFromName(query.Text(1))};
}

std::optional<RunRecord> SqliteRunStore::Find(int64_t id) {
    std::lock_guard lock(mutex_);
    SqliteStatement query(db_,
                          "SELECT status, reason, name, stage1_frames, stage2_frames, stage3_frames, total_frames, "
                          "submitted, verified, claims, play_version FROM runs WHERE id = ?");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    RunRecord record;
    record.id = id;
    record.status = RunStatusFromName(query.Text(0));
    record.reason = query.Text(1);
    record.name = query.Text(2);
    // Columns are read by position: stage 0 is column 3 of the SELECT and the total follows the
    // stages at 6. A column added to the query has to keep these numbers in step.
    for (int stage = 0; stage < RankedStageCount; ++stage) record.stageFrames[stage] = query.OptionalInt(3 + stage);
    record.totalFrames = query.OptionalInt(6);
    record.submitted = query.Text(7);
    // NULL until Finish records a verdict; the field is then left unset.
    if (!query.IsNull(8)) record.verified = query.Text(8);
    record.claims = static_cast<int>(query.Integer(9));
    record.playVersion = static_cast<int>(query.Integer(10));
    return record;
}

std::optional<std::string> SqliteRunStore::Bytes(int64_t id) {
    std::lock_guard lock(mutex_);
    SqliteStatement query(db_, "SELECT bytes FROM runs WHERE id = ?");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return query.Blob(0);
}

// The count comes from ranked_boards, so no run is counted here; max() gives a row even for a
// version without a board, and coalesce turns its NULL into 0. The rows' ORDER BY follows the
// columns of the runs_ranking index after play_version, so they come out in order without a sort.
// Equal totals go to the earlier submission, then to the lower id.
RankingPage SqliteRunStore::Ranking(int limit, int offset, int playVersion) {
    return ReadPage("SELECT coalesce(max(total), 0) FROM ranked_boards WHERE play_version = ?1",
                    "SELECT id, name, stage1_frames, stage2_frames, stage3_frames, total_frames, submitted FROM runs "
                    "WHERE status = 'verified' AND total_frames IS NOT NULL AND play_version = ?1 "
                    "ORDER BY total_frames, submitted, id LIMIT ?2 OFFSET ?3",
                    limit, offset, playVersion);
}

RankingPage SqliteRunStore::StageRanking(int stage, int limit, int offset, int playVersion) {
    // A player as the stages' indexes have them.
    static const StageBoardQueries queries("coalesce(key_hash, '#' || id)", '?');
    const StageBoardQueries::Queries& board = queries.Of(stage);
    return ReadPage(board.players.c_str(), board.rows.c_str(), limit, offset, playVersion);
}

// Reads a page for either kind of board, which fixes what both statements must look like: the
// count has to give a row, and the rows must select id, name, the stage times, total and submitted
// in that order. ?1 is the play version in both, ?2 the limit and ?3 the offset.
RankingPage SqliteRunStore::ReadPage(const char* countSql, const char* rowsSql, int limit, int offset,
                                     int playVersion) {
    std::lock_guard lock(mutex_);
    RankingPage page;
    SqliteStatement count(db_, countSql);
    count.Bind(1, static_cast<int64_t>(playVersion));
    count.Step();
    page.total = count.Integer(0);
    SqliteStatement query(db_, rowsSql);
    query.Bind(1, static_cast<int64_t>(playVersion))
        .Bind(2, static_cast<int64_t>(limit))
        .Bind(3, static_cast<int64_t>(offset));
    while (query.Step()) {
        RankingRow row;
        // Ranks are not stored but follow from the position: with offset 20 the first row gets 20
        // + 0 + 1 = 21, the next 22.
        row.rank = offset + static_cast<int>(page.rows.size()) + 1;
        row.id = query.Integer(0);
        row.name = query.Text(1);
        for (int stage = 0; stage < RankedStageCount; ++stage) {
            row.stageFrames[stage] = static_cast<int>(query.Integer(2 + stage));
        }
        row.totalFrames = static_cast<int>(query.Integer(5));
        row.submitted = query.Text(6);
        page.rows.push_back(std::move(row));
    }
    return page;
}

std::vector<int> SqliteRunStore::EarlierBoards(int playVersion) {
    std::lock_guard lock(mutex_);
    // A board whose last ranked run has left keeps its row with a total of 0, because the triggers
    // lower the count and do not delete the row; hence the test on total. The newest earlier board
    // comes first.
    SqliteStatement query(db_,
                          "SELECT play_version FROM ranked_boards WHERE play_version < ? AND total > 0 "
                          "ORDER BY play_version DESC");
    query.Bind(1, static_cast<int64_t>(playVersion));
    std::vector<int> boards;
    while (query.Step()) boards.push_back(static_cast<int>(query.Integer(0)));
    return boards;
}

// Lends the pending run whose sender was served longest ago, until now + claimSeconds. Taken at
// 1000 for 60 seconds, a run expires at 1060, and from 1060 on another worker may take it if no
// verdict came. Gives nothing when no pending run is free.
std::optional<ClaimedRun> SqliteRunStore::Claim(const std::string& worker, int64_t now, int claimSeconds) {
    std::lock_guard lock(mutex_);
    // Under the write lock from the start: no other connection slips in between choosing the run and taking it.
    SqliteExecute(db_, "BEGIN IMMEDIATE");
    try {
        // A sender's place is the later of its key's turn and its address's turn: key turn 5 and
        // address turn 2 make 5. One never served has 0 and goes ahead of both; equal places go to
        // the lower id. Each claim also raises `claims`, so a run taken again after its claim ran
        // out shows it.
        SqliteStatement claim(
            db_,
            "UPDATE runs SET claimed_by = ?1, claim_expires = ?2 + ?3, claims = claims + 1 "
            "WHERE id = (SELECT runs.id FROM runs "
            "            LEFT JOIN sender_turns AS by_key ON by_key.sender = 'key ' || runs.key_hash "
            "            LEFT JOIN sender_turns AS by_address ON by_address.sender = 'address ' || runs.address "
            "            WHERE status = 'pending' AND (claim_expires IS NULL OR claim_expires <= ?2) "
            "            ORDER BY max(coalesce(by_key.turn, 0), coalesce(by_address.turn, 0)), runs.id LIMIT 1) "
            "RETURNING id, bytes, key_hash, address");
        claim.Bind(1, worker).Bind(2, now).Bind(3, static_cast<int64_t>(claimSeconds));
        std::optional<ClaimedRun> run;
        if (claim.Step()) {
            run = ClaimedRun{claim.Integer(0), claim.Blob(1)};
            const std::string keyHash = claim.Text(2);
            const std::string address = claim.Text(3);
            // The columns are copied out before this, since the row is gone once the statement
            // moves on. SQLite refuses a COMMIT while a writing statement is still in progress, so
            // the UPDATE must be finished by then.
            claim.Run();
            // Sends the sender to the back of the queue: if the greatest turn so far is 7, its key
            // and its address both get 8. The prefixes keep a key and an address with the same
            // text apart, and must match those in the joins above. 'key ' || NULL is NULL in SQL,
            // and such a row is left out.
            SqliteStatement(db_,
                            "INSERT INTO sender_turns (sender, turn) "
                            "SELECT sender, (SELECT coalesce(max(turn), 0) + 1 FROM sender_turns) "
                            "FROM (SELECT 'key ' || ?1 AS sender UNION SELECT 'address ' || ?2) WHERE sender IS NOT NULL "
                            "ON CONFLICT (sender) DO UPDATE SET turn = excluded.turn")
                .Bind(1, keyHash)
                .Bind(2, address)
                .Run();
        }
        SqliteExecute(db_, "COMMIT");
        return run;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Puts a claimed run off by moving its expiry to retryAt: Claim passes it over until then, and the
// run stays pending with its count of claims unchanged. Returns false and changes nothing when the
// run is no longer pending or another worker has taken it.
bool SqliteRunStore::Postpone(int64_t id, const std::string& worker, int64_t retryAt) {
    std::lock_guard lock(mutex_);
    SqliteStatement postpone(db_,
                             "UPDATE runs SET claim_expires = ? WHERE id = ? AND claimed_by = ? AND status = 'pending' "
                             "RETURNING id");
    postpone.Bind(1, retryAt).Bind(2, id).Bind(3, worker);
    const bool postponed = postpone.Step();
    if (postponed) postpone.Run();
    return postponed;
}

// Records a verdict once: the UPDATE matches only a pending run still claimed by this worker, so a
// repeated call, or one after another worker took the run over, returns false. A claim past its
// time is still honoured as long as nobody else has taken the run.
bool SqliteRunStore::Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) {
    std::lock_guard lock(mutex_);
    // Under the write lock from the start: another server's worker finishing a copy of the same game waits.
    SqliteExecute(db_, "BEGIN IMMEDIATE");
    try {
        // Clearing the claim matters beyond this verdict: ClaimRecheck uses the same two columns,
        // and a leftover expiry would hold a ranked run back from it.
        SqliteStatement update(db_,
                               "UPDATE runs SET status = ?, reason = ?, stage1_frames = ?, stage2_frames = ?, "
                               "stage3_frames = ?, total_frames = ?, verified = ?, play_digest = nullif(?, ''), "
                               "clear_frames = nullif(?, ''), check_ms = ?, checked_at = ?, "
                               "claimed_by = NULL, claim_expires = NULL "
                               "WHERE id = ? AND claimed_by = ? AND status = 'pending' RETURNING id");
        update.Bind(1, std::string_view(RunStatusName(verdict.status))).Bind(2, verdict.reason);
        for (int stage = 0; stage < RankedStageCount; ++stage) {
            update.BindNullable(3 + stage, verdict.stageFrames[stage]);
        }
        update.BindNullable(6, verdict.totalFrames).Bind(7, verdict.verified).Bind(8, verdict.playDigest);
        update.Bind(9, NumbersText(verdict.clearFrames)).Bind(10, verdict.checkMilliseconds).Bind(11, verdict.checkedAt);
        update.Bind(12, id).Bind(13, worker);
        const bool finished = update.Step();
        update.Run();
        // A run without a total is not ranked, so it can neither displace a copy nor take a name.
        // The copies come first: a run that turns out to be a later copy must not get the name,
        // and displacing later copies may free the very name this run is about to ask for.
        if (finished && verdict.totalFrames &&
            KeepFirstOfGame(id, verdict.playDigest, verdict.nearCopies)) {
            GiveName(id, verdict.verified);
        }
        SqliteExecute(db_, "COMMIT");
        return finished;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The runs of one game: of the play digest, or among the near copies (a JSON list).
#define OF_THE_GAME "(play_digest = ?1 OR id IN (SELECT value FROM json_each(?3)))"

// Leaves only the lowest id ranked among the runs of one game, whatever order their checks end in.
// If run 12 finishes while 9 is ranked, 12 loses its total and the result is false; if 15 was
// ranked before it, 15 loses its total and 12 stays. Displaced runs remain 'verified', and the
// trigger lowers their board's count. Must be called inside Finish's transaction, with the mutex
// held.
bool SqliteRunStore::KeepFirstOfGame(int64_t id, const std::string& playDigest, const std::vector<int64_t>& copies) {
    // Copies 4 and 9 become [4,9], which json_each turns into rows, so a single parameter carries
    // the whole list.
    const std::string nearCopies = "[" + NumbersText(copies, ',') + "]";
    SqliteStatement earlier(db_,
                            "SELECT min(id) FROM runs WHERE " OF_THE_GAME " AND id < ?2 AND status = 'verified' "
                            "AND total_frames IS NOT NULL");
    earlier.Bind(1, playDigest).Bind(2, id).Bind(3, nearCopies);
    // min() gives a row even when nothing matches, holding NULL, so the test is on the column and
    // not on Step.
    earlier.Step();
    if (!earlier.IsNull(0)) {
        const int64_t first = earlier.Integer(0);
        SqliteStatement(db_, "UPDATE runs SET total_frames = NULL, reason = ? WHERE id = ?")
            .Bind(1, SameGameReason(first))
            .Bind(2, id)
            .Run();
        return false;
    }
    SqliteStatement(db_,
                    "UPDATE runs SET total_frames = NULL, reason = ?4 WHERE " OF_THE_GAME " AND id > ?2 "
                    "AND status = 'verified' AND total_frames IS NOT NULL")
        .Bind(1, playDigest)
        .Bind(2, id)
        .Bind(3, nearCopies)
        .Bind(4, SameGameReason(id))
        .Run();
    // Frees the names held through the runs just displaced, unless the holder has another ranked
    // run under that name. It has to follow the UPDATE above: before it, the displaced runs would
    // still count as ranked and no name would be freed.
    SqliteStatement(db_,
                    "DELETE FROM names WHERE EXISTS (SELECT 1 FROM runs WHERE " OF_THE_GAME " AND id > ?2 "
                    "  AND runs.name = names.name AND runs.key_hash = names.key_hash) "
                    "AND NOT EXISTS (SELECT 1 FROM runs WHERE runs.name = names.name "
                    "  AND runs.key_hash = names.key_hash AND status = 'verified' AND total_frames IS NOT NULL)")
        .Bind(1, playDigest)
        .Bind(2, id)
        .Bind(3, nearCopies)
        .Run();
    return true;
}
#undef OF_THE_GAME

// Finds the ranked runs whose stage times and total all lie within the window, bounds included, on
// the boards of all play versions. The nearest to window.total come first, then the lower id, so
// the limit cuts off the furthest. BETWEEN is not true for NULL, which leaves out verified runs
// that have lost their total.
std::vector<RankedInput> SqliteRunStore::RankedWithin(const StageTimeWindow& window, int limit) {
    std::lock_guard lock(mutex_);
    SqliteStatement query(db_,
                          "SELECT id, bytes, clear_frames FROM runs WHERE status = 'verified' "
                          "AND total_frames BETWEEN ?1 AND ?2 AND stage1_frames BETWEEN ?3 AND ?4 "
                          "AND stage2_frames BETWEEN ?5 AND ?6 AND stage3_frames BETWEEN ?7 AND ?8 "
                          "ORDER BY abs(total_frames - ?9), id LIMIT ?10");
    int least = 0, most = 0;
    for (int stage = 0; stage < RankedStageCount; ++stage) {
        least += window.least[stage];
        most += window.most[stage];
        // Each stage takes a pair of parameters: stage 0 binds ?3 and ?4, stage 1 ?5 and ?6, stage
        // 2 ?7 and ?8. The total's bounds, ?1 and ?2, are the sums over the stages and can be
        // bound only after the loop.
        query.Bind(3 + 2 * stage, static_cast<int64_t>(window.least[stage]));
        query.Bind(4 + 2 * stage, static_cast<int64_t>(window.most[stage]));
    }
    query.Bind(1, static_cast<int64_t>(least)).Bind(2, static_cast<int64_t>(most));
    query.Bind(9, static_cast<int64_t>(window.total)).Bind(10, static_cast<int64_t>(limit));
    std::vector<RankedInput> runs;
    while (query.Step()) runs.push_back({query.Integer(0), query.Blob(1), NumbersFromText(query.Text(2))});
    return runs;
}

// Gives the run's name to its key if nobody holds it; if another key does, the run loses its total
// and so its place. A run whose key_hash is NULL passes through both queries untouched: it takes
// no name and stays ranked. Runs inside Finish's transaction, after KeepFirstOfGame.
void SqliteRunStore::GiveName(int64_t id, const std::string& now) {
    SqliteStatement(db_,
                    "INSERT INTO names (name, key_hash, claimed) SELECT name, key_hash, ? FROM runs "
                    "WHERE id = ? AND key_hash IS NOT NULL ON CONFLICT (name) DO NOTHING")
        .Bind(1, now)
        .Bind(2, id)
        .Run();
    SqliteStatement holder(db_,
                           "SELECT runs.name, names.key_hash = runs.key_hash FROM runs "
                           "JOIN names ON names.name = runs.name WHERE runs.id = ? AND runs.key_hash IS NOT NULL");
    holder.Bind(1, id);
    // The comparison gives 1 when the holder is this run's own key, whether from the insert above
    // or from an earlier run; only 0 goes on to take the total away.
    if (!holder.Step() || holder.Integer(1) != 0) return;
    const std::string name = holder.Text(0);
    holder.Run();
    SqliteStatement(db_, "UPDATE runs SET total_frames = NULL, reason = ? WHERE id = ?")
        .Bind(1, NameHeldReason(name))
        .Bind(2, id)
        .Run();
}

// Lends the oldest ranked run of an earlier board that this play version has not checked yet. A
// run on board 1 already checked by version 2 is offered to version 3 but not to 2. Choosing and
// taking are a single statement, which holds the write lock throughout, so unlike Claim it needs
// no transaction of its own.
std::optional<ClaimedRun> SqliteRunStore::ClaimRecheck(const std::string& worker, int64_t now, int claimSeconds,
                                                      int playVersion) {
    std::lock_guard lock(mutex_);
    SqliteStatement claim(db_,
                          "UPDATE runs SET claimed_by = ?1, claim_expires = ?2 + ?3 "
                          "WHERE id = (SELECT id FROM runs WHERE status = 'verified' AND total_frames IS NOT NULL "
                          "            AND play_version < ?4 AND rechecked_version < ?4 "
                          "            AND (claim_expires IS NULL OR claim_expires <= ?2) ORDER BY id LIMIT 1) "
                          "RETURNING id, bytes");
    claim.Bind(1, worker).Bind(2, now).Bind(3, static_cast<int64_t>(claimSeconds));
    claim.Bind(4, static_cast<int64_t>(playVersion));
    if (!claim.Step()) return std::nullopt;
    ClaimedRun run{claim.Integer(0), claim.Blob(1)};
    // With no BEGIN, SQLite commits the change when the statement completes, so it is run to its
    // end before the run is handed out.
    claim.Run();
    return run;
}

// Marks the run as checked by playVersion whatever the outcome, so that version is not offered it
// again; only a run that reproduces changes boards. Moved from 1 to 3, it makes the trigger lower
// board 1's total by one and raise board 3's by one. Returns false when the worker no longer holds
// the claim.
bool SqliteRunStore::FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) {
    std::lock_guard lock(mutex_);
    SqliteStatement update(db_,
                           "UPDATE runs SET rechecked_version = ?1, play_version = iif(?2, ?1, play_version), "
                           "claimed_by = NULL, claim_expires = NULL "
                           "WHERE id = ?3 AND claimed_by = ?4 AND status = 'verified' RETURNING id");
    update.Bind(1, static_cast<int64_t>(playVersion)).Bind(2, static_cast<int64_t>(reproduces ? 1 : 0));
    update.Bind(3, id).Bind(4, worker);
    const bool finished = update.Step();
    update.Run();
    return finished;
}

// Measures a sender by its key and by its address separately and reports the larger figure of each
// kind: 2 pending runs by key and 5 by address give 5. The check time covers runs checked at
// `since` or later, and coalesce makes it 0 when there are none.
SenderLoad SqliteRunStore::LoadOf(const std::string& keyHash, const std::string& address, int64_t since) {
    std::lock_guard lock(mutex_);
    SqliteStatement query(
        db_,
        "SELECT max((SELECT count(*) FROM runs WHERE key_hash = ?1 AND status = 'pending'), "
        "           (SELECT count(*) FROM runs WHERE address = ?2 AND status = 'pending')), "
        "       max((SELECT coalesce(sum(check_ms), 0) FROM runs WHERE key_hash = ?1 AND checked_at >= ?3), "
        "           (SELECT coalesce(sum(check_ms), 0) FROM runs WHERE address = ?2 AND checked_at >= ?3))");
    query.Bind(1, keyHash).Bind(2, address).Bind(3, since);
    query.Step();
    // check_ms is summed in milliseconds and returned in seconds, 2500 becoming 2.5.
    return {static_cast<int>(query.Integer(0)), static_cast<double>(query.Integer(1)) / 1000.0};
}

// Both tables change together or not at all. A name and its holder's ranked runs are matched by
// key_hash, so with only one table changed the holder would seem to have no ranked run under its
// name.
void SqliteRunStore::MoveKey(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    SqliteExecute(db_, "BEGIN IMMEDIATE");
    try {
        SqliteStatement(db_, "UPDATE names SET key_hash = ? WHERE key_hash = ?").Bind(1, to).Bind(2, from).Run();
        SqliteStatement(db_, "UPDATE runs SET key_hash = ? WHERE key_hash = ?").Bind(1, to).Bind(2, from).Run();
        SqliteExecute(db_, "COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Gives the hash of the key that holds the name, or nothing when the name is free.
std::optional<std::string> SqliteRunStore::NameHolder(const std::string& name) {
    std::lock_guard lock(mutex_);
    SqliteStatement holder(db_, "SELECT key_hash FROM names WHERE name = ?");
    holder.Bind(1, name);
    if (!holder.Step()) return std::nullopt;
    return holder.Text(0);
}
