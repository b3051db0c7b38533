/*
 * Keeps submitted runs, their verdicts, the ranking boards and the holders of names in PostgreSQL.
 * A run is stored as pending, claimed by a worker for a limited time, and finished with a verdict;
 * a ranked run may later be claimed again to be re-checked by a newer play version. The
 * constructor migrates the schema first, and the other queries count on that. Each public
 * operation borrows a connection through WithConnection, which runs the work a second time when
 * the connection is lost, so work has to bear being repeated. Triggers in the schema keep the
 * boards' totals, so the code here changes runs and never writes ranked_boards itself.
 */
#include "server/store_postgres.h"

#include "server/postgres_connection.h"
#include "server/stage_board_queries.h"
#include "server/stored_numbers.h"

namespace {

// The schema's migrations, oldest first: migration i brings the schema to version i + 1. Append, never edit.
constexpr const char* Migrations[] = {
    R"(CREATE TABLE runs (
         id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
         digest TEXT NOT NULL UNIQUE,
         bytes BYTEA NOT NULL,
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
         claim_expires BIGINT,
         claims INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX runs_pending ON runs (id) WHERE status = 'pending';
       CREATE INDEX runs_ranking ON runs (total_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE TABLE names (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, claimed TEXT NOT NULL);)",
    // What the re-play proved of a verified run's game, so that a copy sent again with its unread bytes changed
    // is known as the same game. And the ranked runs' count kept as they change, not counted for every page.
    R"(ALTER TABLE runs ADD COLUMN play_digest TEXT;
       CREATE INDEX runs_play_digest ON runs (play_digest, id) WHERE play_digest IS NOT NULL;
       CREATE TABLE ranked_runs (total BIGINT NOT NULL);
       INSERT INTO ranked_runs SELECT count(*) FROM runs WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE FUNCTION count_ranked_runs() RETURNS trigger LANGUAGE plpgsql AS $$
         DECLARE
           change INTEGER := 0;
         BEGIN
           IF TG_OP <> 'DELETE' AND NEW.status = 'verified' AND NEW.total_frames IS NOT NULL THEN
             change := change + 1;
           END IF;
           IF TG_OP <> 'INSERT' AND OLD.status = 'verified' AND OLD.total_frames IS NOT NULL THEN
             change := change - 1;
           END IF;
           -- Most changes (a run sent, a run rejected) leave the count: they do not wait on its row.
           IF change <> 0 THEN
             UPDATE ranked_runs SET total = total + change;
           END IF;
           RETURN NULL;
         END $$;
       CREATE TRIGGER runs_ranked_count AFTER INSERT OR DELETE OR UPDATE OF status, total_frames ON runs
         FOR EACH ROW EXECUTE FUNCTION count_ranked_runs();)",
    // A board per play version: every run so far was played by version 1. A ranked run of an older board is
    // re-checked once by each newer play version (rechecked_version is the newest that did).
    R"(ALTER TABLE runs ADD COLUMN play_version INTEGER NOT NULL DEFAULT 1;
       ALTER TABLE runs ADD COLUMN rechecked_version INTEGER NOT NULL DEFAULT 1;
       DROP INDEX runs_ranking;
       CREATE INDEX runs_ranking ON runs (play_version, total_frames, submitted, id)
         WHERE status = 'verified' AND total_frames IS NOT NULL;
       DROP TRIGGER runs_ranked_count ON runs;
       DROP FUNCTION count_ranked_runs();
       DROP TABLE ranked_runs;
       CREATE TABLE ranked_boards (play_version INTEGER PRIMARY KEY, total BIGINT NOT NULL);
       INSERT INTO ranked_boards SELECT play_version, count(*) FROM runs
         WHERE status = 'verified' AND total_frames IS NOT NULL GROUP BY play_version;
       CREATE FUNCTION count_ranked_runs() RETURNS trigger LANGUAGE plpgsql AS $$
         DECLARE
           was BOOLEAN := TG_OP <> 'INSERT' AND OLD.status = 'verified' AND OLD.total_frames IS NOT NULL;
           now BOOLEAN := TG_OP <> 'DELETE' AND NEW.status = 'verified' AND NEW.total_frames IS NOT NULL;
         BEGIN
           -- Most changes (a run sent, a run rejected) leave the counts: they do not wait on a board's row.
           IF was AND NOT (now AND NEW.play_version = OLD.play_version) THEN
             UPDATE ranked_boards SET total = total - 1 WHERE play_version = OLD.play_version;
           END IF;
           IF now AND NOT (was AND NEW.play_version = OLD.play_version) THEN
             INSERT INTO ranked_boards VALUES (NEW.play_version, 1)
               ON CONFLICT (play_version) DO UPDATE SET total = ranked_boards.total + 1;
           END IF;
           RETURN NULL;
         END $$;
       CREATE TRIGGER runs_ranked_count AFTER INSERT OR DELETE OR UPDATE OF status, total_frames, play_version
         ON runs FOR EACH ROW EXECUTE FUNCTION count_ranked_runs();)",
    // A name belongs to the key whose whole game under it was ranked first, no longer to the first key that sent
    // anything under it: each run keeps its sender's key, and a name whose holder has no ranked run under it is
    // nobody's again. Every run sent before was sent by its name's holder (any other key was refused).
    R"(ALTER TABLE runs ADD COLUMN key_hash TEXT;
       UPDATE runs SET key_hash = names.key_hash FROM names WHERE names.name = runs.name;
       CREATE INDEX runs_ranked_names ON runs (name, key_hash) WHERE status = 'verified' AND total_frames IS NOT NULL;
       DELETE FROM names WHERE NOT EXISTS (SELECT 1 FROM runs WHERE runs.name = names.name
         AND runs.key_hash = names.key_hash AND runs.status = 'verified' AND runs.total_frames IS NOT NULL);)",
    // Where a verified run's stages end, so that a later run's input can be compared with its stage by stage.
    "ALTER TABLE runs ADD COLUMN clear_frames TEXT;",
    // Each sender's share of the workers: who sent a run (its address beside its key), how long its check took,
    // and when each sender (by key, by address) was last served.
    R"(ALTER TABLE runs ADD COLUMN address TEXT;
       ALTER TABLE runs ADD COLUMN check_ms BIGINT;
       ALTER TABLE runs ADD COLUMN checked_at BIGINT;
       CREATE INDEX runs_pending_keys ON runs (key_hash) WHERE status = 'pending';
       CREATE INDEX runs_pending_addresses ON runs (address) WHERE status = 'pending';
       CREATE INDEX runs_checked_keys ON runs (key_hash, checked_at) WHERE checked_at IS NOT NULL;
       CREATE INDEX runs_checked_addresses ON runs (address, checked_at) WHERE checked_at IS NOT NULL;
       CREATE TABLE sender_turns (sender TEXT PRIMARY KEY, turn BIGINT NOT NULL);
       CREATE SEQUENCE sender_turn;)",
    // Each stage's board: the ranked runs of a board by player (a run sent with no key is a player of its own),
    // each player's in the stage's order, so that the first of each is read without sorting them all.
    R"(CREATE INDEX runs_stage1_best ON runs (play_version, coalesce(key_hash, '#' || id::text), stage1_frames,
         submitted, id) WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE INDEX runs_stage2_best ON runs (play_version, coalesce(key_hash, '#' || id::text), stage2_frames,
         submitted, id) WHERE status = 'verified' AND total_frames IS NOT NULL;
       CREATE INDEX runs_stage3_best ON runs (play_version, coalesce(key_hash, '#' || id::text), stage3_frames,
         submitted, id) WHERE status = 'verified' AND total_frames IS NOT NULL;)",
};

// The advisory lock servers take to migrate one at a time: any number, the same for every server.
constexpr int64_t MigrationLock = 0x466c6f65;
// The advisory locks' class (their first key) under which a verdict takes its play digest's lock (the second).
constexpr int64_t PlayDigestLocks = 0x466c6f66;

// Turns a failure to connect into StoreUnavailable, so that callers can tell it from a
// PostgresError raised by a statement on an open connection. The constructor, Take and the second
// attempt in WithConnection all connect through here.
std::unique_ptr<PostgresConnection> Connect(const std::string& uri) {
    try {
        return std::make_unique<PostgresConnection>(uri);
    } catch (const PostgresError& error) {
        throw StoreUnavailable(error.what());
    }
}

// The runs of one game: of the play digest ($1), or among the near copies ($3, an array).
#define OF_THE_GAME "(play_digest = $1 OR id = ANY($3::bigint[]))"

// Within a verdict's transaction: of the ranked runs with `playDigest` or among `nearCopies`, only the earliest
// sent stays ranked; true when that is run `id`.
bool KeepFirstOfGame(PostgresConnection& connection, int64_t id, const std::string& playDigest,
                     const std::vector<int64_t>& copies) {
    // Array text for the $3::bigint[] cast: copies 12 and 15 are sent as {12,15}.
    const std::string nearCopies = "{" + NumbersText(copies, ',') + "}";
    // min() gives one row even when nothing matches, with NULL in it, which is why the test below
    // is IsNull and not a row count. An empty play digest matches no run, because Finish stores it
    // as NULL; then only the near copies count. The play version is not asked for, so an earlier
    // copy on an older board counts too.
    const PostgresResult earlier =
        connection.Query("SELECT min(id) FROM runs WHERE " OF_THE_GAME " AND id < $2 AND status = 'verified' "
                         "AND total_frames IS NOT NULL",
                         PostgresValues().Add(playDigest).Add(id).Add(nearCopies));
    // The order sent decides, not the order checked. With run 7 ranked, a verdict on its copy 9
    // finds 7 here: run 9 stays verified but loses its total, which is what takes it off the
    // boards, and its reason names run 7.
    if (!earlier.IsNull(0, 0)) {
        connection.Query("UPDATE runs SET total_frames = NULL, reason = $1 WHERE id = $2",
                         PostgresValues().Add(SameGameReason(earlier.Integer(0, 0))).Add(id));
        return false;
    }
    // The other order: copy 9 was checked first and is ranked when run 7 gets its verdict. No
    // earlier run was found, so 7 stays and 9, with any other later copy, is unranked with a
    // reason naming 7.
    connection.Query("UPDATE runs SET total_frames = NULL, reason = $4 WHERE " OF_THE_GAME " AND id > $2 "
                     "AND status = 'verified' AND total_frames IS NOT NULL",
                     PostgresValues().Add(playDigest).Add(id).Add(nearCopies).Add(SameGameReason(id)));
    // A sender whose copy was just unranked may have no ranked run left under that name, and then
    // the name is freed. This has to follow the update above, since NOT EXISTS must see the copies
    // already unranked, and to come before GiveName, so that run `id` can take a name freed here.
    // A sender with another ranked run under the name keeps it.
    connection.Query("DELETE FROM names WHERE EXISTS (SELECT 1 FROM runs WHERE " OF_THE_GAME " AND id > $2 "
                     "  AND runs.name = names.name AND runs.key_hash = names.key_hash) "
                     "AND NOT EXISTS (SELECT 1 FROM runs WHERE runs.name = names.name "
                     "  AND runs.key_hash = names.key_hash AND status = 'verified' AND total_frames IS NOT NULL)",
                     PostgresValues().Add(playDigest).Add(id).Add(nearCopies));
    return true;
}
#undef OF_THE_GAME

// Within a verdict's transaction, for run `id` that stays ranked: its name goes to its key, unless another key
// holds it, and then the run is kept unranked. A claim another server's verdict is making at the same moment is
// waited for (the name's key is unique).
void GiveName(PostgresConnection& connection, int64_t id, const std::string& now) {
    // DO NOTHING leaves an existing holder in place, whether that is this run's key or another, so
    // the insert alone does not tell who holds the name; the query below does. A run whose
    // key_hash is NULL claims nothing.
    connection.Query("INSERT INTO names (name, key_hash, claimed) SELECT name, key_hash, $1 FROM runs "
                     "WHERE id = $2 AND key_hash IS NOT NULL ON CONFLICT (name) DO NOTHING",
                     PostgresValues().Add(now).Add(id));
    const PostgresResult holder =
        connection.Query("SELECT runs.name FROM runs JOIN names ON names.name = runs.name "
                         "WHERE runs.id = $1 AND runs.key_hash IS NOT NULL AND names.key_hash <> runs.key_hash",
                         PostgresValues().Add(id));
    // No row means that the run's own key holds the name, or that the run has no key. Either way
    // it stays ranked.
    if (holder.Rows() == 0) return;
    connection.Query("UPDATE runs SET total_frames = NULL, reason = $1 WHERE id = $2",
                     PostgresValues().Add(NameHeldReason(holder.Text(0, 0))).Add(id));
}

}  // namespace

// Connects and migrates at once, so a wrong URI or a failed migration is thrown from here and no
// store exists with an old schema. The connection used for it becomes the first idle one.
PostgresRunStore::PostgresRunStore(std::string uri) : uri_(std::move(uri)) {
    std::unique_ptr<PostgresConnection> connection = Connect(uri_);
    Migrate(*connection);
    Give(std::move(connection));
}

// Defined here, where PostgresConnection is a complete type, as destroying the idle connections
// requires.
PostgresRunStore::~PostgresRunStore() = default;

// Runs all the migrations the database lacks in one transaction: if one fails, none of them stays,
// and the version rows go with them. The constructor calls this directly, not through
// WithConnection, so a connection lost here is not retried.
void PostgresRunStore::Migrate(PostgresConnection& connection) {
    connection.Execute("BEGIN");
    try {
        // Taken before the version is read. A second server starting at the same moment waits here
        // until the first commits, then reads the new version and has nothing left to run. The
        // lock ends with the transaction, so no path has to release it.
        connection.Query("SELECT pg_advisory_xact_lock($1)", PostgresValues().Add(MigrationLock));
        connection.Execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // Each migration adds a row of its own, so the highest is the current version; a new
        // database has no rows and counts as 0.
        const int64_t version =
            connection.Query("SELECT coalesce(max(version), 0) FROM schema_version").Integer(0, 0);
        constexpr int64_t latest = sizeof Migrations / sizeof Migrations[0];
        // A database already migrated by a newer server is refused, since the queries here may not
        // fit its schema.
        if (version > latest) throw PostgresError("the database's schema is newer than this server's");
        // The version is also the index of the next migration. A database at version 5 runs
        // Migrations[5] and then Migrations[6], and records versions 6 and 7.
        for (int64_t next = version; next < latest; ++next) {
            connection.Execute(Migrations[next]);
            connection.Query("INSERT INTO schema_version (version) VALUES ($1)", PostgresValues().Add(next + 1));
        }
        connection.Execute("COMMIT");
    } catch (...) {
        // ROLLBACK can only be sent over a working connection; when it is broken, the server drops
        // the open transaction with the session.
        if (!connection.Broken()) connection.Execute("ROLLBACK");
        throw;
    }
}

// Hands out the connection given back last, or opens a new one when none is idle. An idle
// connection is not tested here: if it died meanwhile, its first statement fails and
// WithConnection starts again. Connecting happens after the lock is let go, so a slow connect does
// not hold up other threads.
std::unique_ptr<PostgresConnection> PostgresRunStore::Take() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<PostgresConnection> connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    return Connect(uri_);
}

// Takes back a connection that works and has no transaction open, as the next Take hands it on as
// it is. The number kept has no cap: it follows how many were in use at once.
void PostgresRunStore::Give(std::unique_ptr<PostgresConnection> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
}

// Lends `work` a connection that no other thread uses meanwhile. As `work` may run twice, it must
// set its captured results afresh and not add to what a first run left; that is why the list
// readers clear their vectors. Work that opens a transaction must close it before its error
// leaves, because the connection may go back among the idle ones. An exception other than
// PostgresError passes straight through, and the connection is closed, not kept.
void PostgresRunStore::WithConnection(const std::function<void(PostgresConnection&)>& work) {
    for (int attempt = 0;; ++attempt) {
        // The second attempt skips the idle connections and opens a new one, so its failure tells
        // of the server and not of an old connection.
        std::unique_ptr<PostgresConnection> connection = attempt == 0 ? Take() : Connect(uri_);
        try {
            work(*connection);
        } catch (const PostgresError& error) {
            // The statement failed but the connection is fine: it is kept for others, and the
            // error goes to the caller without a retry.
            if (!connection->Broken()) {
                Give(std::move(connection));
                throw;
            }
            // The idle connections were opened before the loss too: none of them is worth a try.
            {
                std::lock_guard lock(mutex_);
                idle_.clear();
            }
            // Only one loss is made up for. A second one in the same call is reported as
            // StoreUnavailable, like a failed connect.
            if (attempt > 0) throw StoreUnavailable(std::string("the database connection was lost: ") + error.what());
            continue;
        }
        Give(std::move(connection));
        return;
    }
}

int PostgresRunStore::SchemaVersion() {
    int version = 0;
    WithConnection([&](PostgresConnection& connection) {
        version = static_cast<int>(connection.Query("SELECT max(version) FROM schema_version").Integer(0, 0));
    });
    return version;
}

// Stores a run once per digest. When the same digest is sent again, the row stays as it was, with
// its first name and key, and the caller gets that run's id and present status. $5 fills both
// version columns, so a run sent under version 3 is not offered for a re-check until ClaimRecheck
// asks for version 4 or later.
SubmittedRun PostgresRunStore::Submit(const NewRun& run) {
    SubmittedRun submitted;
    WithConnection([&](PostgresConnection& connection) {
        connection.Query("INSERT INTO runs (digest, bytes, name, submitted, play_version, rechecked_version, "
                         "key_hash, address) VALUES ($1, $2, $3, $4, $5, $5, $6, $7) ON CONFLICT (digest) DO NOTHING",
                         PostgresValues()
                             .Add(run.digest)
                             .AddBytes(run.bytes)
                             .Add(run.name)
                             .Add(run.submitted)
                             .Add(static_cast<int64_t>(run.playVersion))
                             .Add(run.keyHash)
                             .Add(run.address));
        // Asked separately, since an insert that ends in DO NOTHING returns no row, and a run sent
        // before must be found as well.
        const PostgresResult found =
            connection.Query("SELECT id, status FROM runs WHERE digest = $1", PostgresValues().Add(run.digest));
        if (found.Rows() == 0) throw PostgresError("a run just stored cannot be found");
        submitted = {found.Integer(0, 0), RunStatusFromName(found.Text(0, 1))};
    });
    return submitted;
}

std::optional<RunRecord> PostgresRunStore::Find(int64_t id) {
    std::optional<RunRecord> record;
    WithConnection([&](PostgresConnection& connection) {
        const PostgresResult found = connection.Query(
            "SELECT status, reason, name, stage1_frames, stage2_frames, stage3_frames, total_frames, submitted, "
            "verified, claims, play_version FROM runs WHERE id = $1",
            PostgresValues().Add(id));
        if (found.Rows() == 0) return;
        record.emplace();
        record->id = id;
        record->status = RunStatusFromName(found.Text(0, 0));
        record->reason = found.Text(0, 1);
        record->name = found.Text(0, 2);
        // Result columns 3 to 5 are the stages and column 6 is the total, so the loop fits only
        // while RankedStageCount is 3. These columns may be NULL, as they are before a verdict.
        for (int stage = 0; stage < RankedStageCount; ++stage) record->stageFrames[stage] = found.OptionalInt(0, 3 + stage);
        record->totalFrames = found.OptionalInt(0, 6);
        record->submitted = found.Text(0, 7);
        // NULL until Finish writes the verdict.
        if (!found.IsNull(0, 8)) record->verified = found.Text(0, 8);
        record->claims = static_cast<int>(found.Integer(0, 9));
        record->playVersion = static_cast<int>(found.Integer(0, 10));
    });
    return record;
}

// An unknown id gives no value, which differs from a run whose bytes are empty.
std::optional<std::string> PostgresRunStore::Bytes(int64_t id) {
    std::optional<std::string> bytes;
    WithConnection([&](PostgresConnection& connection) {
        const PostgresResult found =
            connection.Query("SELECT bytes FROM runs WHERE id = $1", PostgresValues().Add(id));
        if (found.Rows() > 0) bytes = found.Bytes(0, 0);
    });
    return bytes;
}

// A board that never had a ranked run has no row in ranked_boards; max() still gives one row and
// coalesce makes it 0. The ORDER BY follows the columns of the runs_ranking index, so equal totals
// go to the earlier submission, then to the lower id.
RankingPage PostgresRunStore::Ranking(int limit, int offset, int playVersion) {
    return ReadPage("SELECT coalesce(max(total), 0) FROM ranked_boards WHERE play_version = $1",
                    "SELECT id, name, stage1_frames, stage2_frames, stage3_frames, total_frames, submitted FROM runs "
                    "WHERE status = 'verified' AND total_frames IS NOT NULL AND play_version = $1 "
                    "ORDER BY total_frames, submitted, id LIMIT $2 OFFSET $3",
                    limit, offset, playVersion);
}

// The player expression has to stay the same as in the runs_stage1_best, runs_stage2_best and
// runs_stage3_best indexes, because PostgreSQL matches an expression index only to that same
// expression. The queries are built on the first call and live as long as the program, so the
// pointers passed on stay valid.
RankingPage PostgresRunStore::StageRanking(int stage, int limit, int offset, int playVersion) {
    // A player as the stages' indexes have them.
    static const StageBoardQueries queries("coalesce(key_hash, '#' || id::text)", '$');
    const StageBoardQueries::Queries& board = queries.Of(stage);
    return ReadPage(board.players.c_str(), board.rows.c_str(), limit, offset, playVersion);
}

// Shared by both rankings, so their SQL must agree on the parameters and columns. The count takes
// the play version as $1; the rows take play version, limit and offset as $1 to $3 and return id,
// name, three stage times, total and submission time, in that order.
RankingPage PostgresRunStore::ReadPage(const char* countSql, const char* rowsSql, int limit, int offset,
                                       int playVersion) {
    RankingPage page;
    WithConnection([&](PostgresConnection& connection) {
        page.total = connection.Query(countSql, PostgresValues().Add(static_cast<int64_t>(playVersion))).Integer(0, 0);
        const PostgresResult rows = connection.Query(rowsSql, PostgresValues()
                                                                  .Add(static_cast<int64_t>(playVersion))
                                                                  .Add(static_cast<int64_t>(limit))
                                                                  .Add(static_cast<int64_t>(offset)));
        page.rows.clear();
        for (int i = 0; i < rows.Rows(); ++i) {
            RankingRow& row = page.rows.emplace_back();
            // The rank is the place in the whole board, not on the page: with offset 20, the third
            // row has i = 2 and rank 23. Runs with equal times still get different ranks.
            row.rank = offset + i + 1;
            row.id = rows.Integer(i, 0);
            row.name = rows.Text(i, 1);
            for (int stage = 0; stage < RankedStageCount; ++stage) {
                // Read as plain integers, unlike in Find: a ranked run is taken to have all its
                // stage times.
                row.stageFrames[stage] = static_cast<int>(rows.Integer(i, 2 + stage));
            }
            row.totalFrames = static_cast<int>(rows.Integer(i, 5));
            row.submitted = rows.Text(i, 6);
        }
    });
    return page;
}

// Lists the older boards that still have ranked runs, newest first. The trigger lowers a board's
// total but leaves its row, so an emptied board stays in the table at 0 and has to be filtered
// out. With totals of 0, 5 and 8 for versions 1, 2 and 3, asking for version 3 gives only 2.
std::vector<int> PostgresRunStore::EarlierBoards(int playVersion) {
    std::vector<int> boards;
    WithConnection([&](PostgresConnection& connection) {
        const PostgresResult found = connection.Query(
            "SELECT play_version FROM ranked_boards WHERE play_version < $1 AND total > 0 ORDER BY play_version DESC",
            PostgresValues().Add(static_cast<int64_t>(playVersion)));
        boards.clear();
        for (int row = 0; row < found.Rows(); ++row) boards.push_back(static_cast<int>(found.Integer(row, 0)));
    });
    return boards;
}

// A sender's place is the later of its key's turn and its address's turn: key turn 8 with address
// turn 3 counts as 8, so a new address alone does not move it forward. A sender with neither turn
// counts as 0 and goes first; equal turns go by run id. With now 1000 and claimSeconds 60 the
// claim expires at 1060, and from that moment another worker may take the run. The prefixes 'key '
// and 'address ' keep the two kinds of sender apart in one table, and both get the same new turn.
std::optional<ClaimedRun> PostgresRunStore::Claim(const std::string& worker, int64_t now, int claimSeconds) {
    std::optional<ClaimedRun> claimed;
    WithConnection([&](PostgresConnection& connection) {
        // One statement, so one transaction: the run free to take whose sender was served longest ago is locked,
        // skipping any another server's worker is taking at this moment, taken before the lock is let go, and its
        // sender's key and address have their turn.
        const PostgresResult taken = connection.Query(
            "WITH next AS (SELECT runs.id FROM runs "
            "              LEFT JOIN sender_turns AS by_key ON by_key.sender = 'key ' || runs.key_hash "
            "              LEFT JOIN sender_turns AS by_address ON by_address.sender = 'address ' || runs.address "
            "              WHERE status = 'pending' AND (claim_expires IS NULL OR claim_expires <= $2) "
            "              ORDER BY greatest(coalesce(by_key.turn, 0), coalesce(by_address.turn, 0)), runs.id "
            "              LIMIT 1 FOR UPDATE OF runs SKIP LOCKED), "
            "taken AS (UPDATE runs SET claimed_by = $1, claim_expires = $2 + $3, claims = claims + 1 FROM next "
            "          WHERE runs.id = next.id RETURNING runs.id, runs.bytes, runs.key_hash, runs.address), "
            "turn AS (SELECT nextval('sender_turn') AS turn), "
            "served AS (INSERT INTO sender_turns (sender, turn) "
            "           SELECT sender, turn.turn FROM taken, turn, "
            "             LATERAL (VALUES ('key ' || taken.key_hash), ('address ' || taken.address)) AS s (sender) "
            "           WHERE sender IS NOT NULL "
            "           ON CONFLICT (sender) DO UPDATE SET turn = excluded.turn) "
            "SELECT id, bytes FROM taken",
            PostgresValues().Add(worker).Add(now).Add(static_cast<int64_t>(claimSeconds)));
        if (taken.Rows() > 0) claimed = ClaimedRun{taken.Integer(0, 0), taken.Bytes(0, 1)};
    });
    return claimed;
}

// Uses the claim's expiry as the time to try again: Claim passes over the run until `retryAt`.
// claimed_by stays, so the run is still this worker's until another takes it. False means that the
// run is no longer pending or that the claim is another worker's.
bool PostgresRunStore::Postpone(int64_t id, const std::string& worker, int64_t retryAt) {
    bool postponed = false;
    WithConnection([&](PostgresConnection& connection) {
        postponed = connection
                        .Query("UPDATE runs SET claim_expires = $1 WHERE id = $2 AND claimed_by = $3 "
                               "AND status = 'pending' RETURNING id",
                               PostgresValues().Add(retryAt).Add(id).Add(worker))
                        .Rows() > 0;
    });
    return postponed;
}

// Records a verdict and settles what follows from it, copies and name, in one transaction, so that
// no reader sees a run ranked that is then unranked within the same verdict. Returns false, with
// nothing changed, when the run is not pending or not claimed by `worker`. The expiry is not
// looked at: a worker that took too long can still finish if nobody else has claimed the run
// since.
bool PostgresRunStore::Finish(int64_t id, const std::string& worker, const RunVerdict& verdict) {
    bool finished = false;
    WithConnection([&](PostgresConnection& connection) {
        connection.Execute("BEGIN");
        try {
            // Copies of one game finished at once by two servers' workers take turns here, so that each sees the
            // other's verdict.
            if (verdict.totalFrames && !verdict.playDigest.empty()) {
                // The lock form with two keys takes integers, hence the cast and the hash of the
                // digest. Two digests with the same hash only wait for each other needlessly. It
                // is held until the transaction ends, so the one that waited reads the other's
                // committed verdict in KeepFirstOfGame.
                connection.Query("SELECT pg_advisory_xact_lock($1::integer, hashtext($2))",
                                 PostgresValues().Add(PlayDigestLocks).Add(verdict.playDigest));
            }
            // The order of the Add calls sets the parameter numbers: $1 and $2 status and reason,
            // $3 to $5 the stages, $6 the total, $7 the time verified, $8 the play digest, $9 and
            // $10 run and worker, $11 to $13 clear frames, check time and when it was checked. A
            // value added in the middle shifts all the numbers after it.
            PostgresValues values;
            values.Add(RunStatusName(verdict.status)).Add(verdict.reason);
            for (int stage = 0; stage < RankedStageCount; ++stage) values.AddNullable(verdict.stageFrames[stage]);
            values.AddNullable(verdict.totalFrames).Add(verdict.verified).Add(verdict.playDigest).Add(id).Add(worker);
            values.Add(NumbersText(verdict.clearFrames)).Add(verdict.checkMilliseconds).Add(verdict.checkedAt);
            // Comes before the copies are compared, because KeepFirstOfGame and GiveName work on a
            // run that is already ranked. Clearing the claim and leaving 'pending' makes a second
            // Finish for the run match nothing. The check time is stored for rejected runs too, so
            // LoadOf counts it whatever the verdict.
            finished = connection
                           .Query("UPDATE runs SET status = $1, reason = $2, stage1_frames = $3, stage2_frames = $4, "
                                  "stage3_frames = $5, total_frames = $6, verified = $7, play_digest = nullif($8, ''), "
                                  "clear_frames = nullif($11, ''), check_ms = $12, checked_at = $13, "
                                  "claimed_by = NULL, claim_expires = NULL "
                                  "WHERE id = $9 AND claimed_by = $10 AND status = 'pending' RETURNING id",
                                  values)
                           .Rows() > 0;
            // A verdict without a total ranks nothing and skips both steps. A copy of an earlier
            // ranked game stops at KeepFirstOfGame, so it never claims a name.
            if (finished && verdict.totalFrames &&
                KeepFirstOfGame(connection, id, verdict.playDigest, verdict.nearCopies)) {
                GiveName(connection, id, verdict.verified);
            }
            connection.Execute("COMMIT");
        } catch (...) {
            // Closes the transaction before WithConnection gets the error and puts the connection
            // back. If the connection is broken, WithConnection runs the whole transaction again
            // on a new one.
            if (!connection.Broken()) connection.Execute("ROLLBACK");
            throw;
        }
    });
    return finished;
}

// Claims a ranked run of an older board for a re-check, lowest id first. It uses the same claim
// columns as Claim, which Finish has set back to NULL, but leaves the claims count and the
// senders' turns alone. For version 3, a run on board 1 last re-checked by version 2 qualifies;
// once FinishRecheck has recorded 3, it does not, whatever the outcome.
std::optional<ClaimedRun> PostgresRunStore::ClaimRecheck(const std::string& worker, int64_t now, int claimSeconds,
                                                        int playVersion) {
    std::optional<ClaimedRun> claimed;
    WithConnection([&](PostgresConnection& connection) {
        const PostgresResult taken = connection.Query(
            "WITH next AS (SELECT id FROM runs WHERE status = 'verified' AND total_frames IS NOT NULL "
            "              AND play_version < $4 AND rechecked_version < $4 "
            "              AND (claim_expires IS NULL OR claim_expires <= $2) "
            "              ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
            "UPDATE runs SET claimed_by = $1, claim_expires = $2 + $3 FROM next "
            "WHERE runs.id = next.id RETURNING runs.id, runs.bytes",
            PostgresValues().Add(worker).Add(now).Add(static_cast<int64_t>(claimSeconds)).Add(
                static_cast<int64_t>(playVersion)));
        claimed.reset();
        if (taken.Rows() > 0) claimed = ClaimedRun{taken.Integer(0, 0), taken.Bytes(0, 1)};
    });
    return claimed;
}

// A run that reproduces moves to the new board, and the trigger takes one from the old board's
// total and adds one to the new. One that does not stays ranked where it was. Both record the
// version, so the same version does not check the run again. False means that the claim has passed
// to another worker or is already finished.
bool PostgresRunStore::FinishRecheck(int64_t id, const std::string& worker, int playVersion, bool reproduces) {
    bool finished = false;
    WithConnection([&](PostgresConnection& connection) {
        finished = connection
                       .Query("UPDATE runs SET rechecked_version = $1, "
                              "play_version = CASE WHEN $2 THEN $1 ELSE play_version END, "
                              "claimed_by = NULL, claim_expires = NULL "
                              "WHERE id = $3 AND claimed_by = $4 AND status = 'verified' RETURNING id",
                              PostgresValues()
                                  .Add(static_cast<int64_t>(playVersion))
                                  .Add(reproduces ? "true" : "false")
                                  .Add(id)
                                  .Add(worker))
                       .Rows() > 0;
    });
    return finished;
}

// Finds ranked runs of any board whose stage times all lie within the window, nearest to its total
// first. With a window total of 65, a run of 64 comes before one of 67; at equal distance the
// lower id comes first.
std::vector<RankedInput> PostgresRunStore::RankedWithin(const StageTimeWindow& window, int limit) {
    std::vector<RankedInput> runs;
    WithConnection([&](PostgresConnection& connection) {
        PostgresValues values;
        int64_t least = 0, most = 0;
        // Bounds for the total, on the footing that it is the sum of the stages: least times 10,
        // 20 and 30 with most times 12, 25 and 33 give 60 to 70.
        for (int stage = 0; stage < RankedStageCount; ++stage) {
            least += window.least[stage];
            most += window.most[stage];
        }
        values.Add(least).Add(most);
        // One pair for each stage, $3 to $8, which puts the window's total at $9 and the limit at
        // $10.
        for (int stage = 0; stage < RankedStageCount; ++stage) {
            values.Add(static_cast<int64_t>(window.least[stage])).Add(static_cast<int64_t>(window.most[stage]));
        }
        values.Add(static_cast<int64_t>(window.total)).Add(static_cast<int64_t>(limit));
        const PostgresResult found = connection.Query(
            "SELECT id, bytes, clear_frames FROM runs WHERE status = 'verified' "
            "AND total_frames BETWEEN $1 AND $2 AND stage1_frames BETWEEN $3 AND $4 "
            "AND stage2_frames BETWEEN $5 AND $6 AND stage3_frames BETWEEN $7 AND $8 "
            "ORDER BY abs(total_frames - $9), id LIMIT $10",
            values);
        runs.clear();
        for (int row = 0; row < found.Rows(); ++row) {
            runs.push_back({found.Integer(row, 0), found.Bytes(row, 1), NumbersFromText(found.Text(row, 2))});
        }
    });
    return runs;
}

// Measures a sender by key and by address and takes the larger, separately for the pending runs
// and for the check time since `since`. With 2 pending by key and 5 by address the count is 5,
// while 3000 ms by key and 1500 ms by address give 3.0 seconds. sum() over no rows is NULL, hence
// the coalesce.
SenderLoad PostgresRunStore::LoadOf(const std::string& keyHash, const std::string& address, int64_t since) {
    SenderLoad load;
    WithConnection([&](PostgresConnection& connection) {
        const PostgresResult found = connection.Query(
            "SELECT greatest((SELECT count(*) FROM runs WHERE key_hash = $1 AND status = 'pending'), "
            "                (SELECT count(*) FROM runs WHERE address = $2 AND status = 'pending')), "
            "       greatest((SELECT coalesce(sum(check_ms), 0) FROM runs WHERE key_hash = $1 AND checked_at >= $3), "
            "                (SELECT coalesce(sum(check_ms), 0) FROM runs WHERE address = $2 AND checked_at >= $3))",
            PostgresValues().Add(keyHash).Add(address).Add(since));
        load = {static_cast<int>(found.Integer(0, 0)), static_cast<double>(found.Integer(0, 1)) / 1000.0};
    });
    return load;
}

// Hands the names and runs of one key to another. Both updates are in one transaction: if only the
// names had moved, GiveName would see the holder's own runs as another key's and unrank them.
void PostgresRunStore::MoveKey(const std::string& from, const std::string& to) {
    WithConnection([&](PostgresConnection& connection) {
        connection.Execute("BEGIN");
        try {
            connection.Query("UPDATE names SET key_hash = $1 WHERE key_hash = $2", PostgresValues().Add(to).Add(from));
            connection.Query("UPDATE runs SET key_hash = $1 WHERE key_hash = $2", PostgresValues().Add(to).Add(from));
            connection.Execute("COMMIT");
        } catch (...) {
            if (!connection.Broken()) connection.Execute("ROLLBACK");
            throw;
        }
    });
}

// No value means that the name is free, either never claimed or given up when its holder's last
// ranked run under it turned out to be a copy.
std::optional<std::string> PostgresRunStore::NameHolder(const std::string& name) {
    std::optional<std::string> holder;
    WithConnection([&](PostgresConnection& connection) {
        const PostgresResult found =
            connection.Query("SELECT key_hash FROM names WHERE name = $1", PostgresValues().Add(name));
        if (found.Rows() > 0) holder = found.Text(0, 0);
    });
    return holder;
}
