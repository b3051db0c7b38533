/*
 * Runs a pool of threads that each loop over claiming a run, having the game check it and handing
 * the result back to the store. Each claim is made under the worker's random name, and the same
 * name goes back with the result. A run with a check result ends in Finish, one without in
 * Postpone. mutex_ guards the two flags and the unchecked_ map, and is not held during a check or
 * a store call. Idle waits and store retries all go through Rest, so stopping reaches both.
 */
#include "server/verify_workers.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "server/near_copies.h"
#include "server/run_verdict.h"

std::string NewWorkerName() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    // Two hex digits for each byte, and one more char for the terminating zero that sodium_bin2hex
    // writes.
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

VerifyWorkers::VerifyWorkers(RunStore& store, VerifySettings settings) : store_(store), settings_(std::move(settings)) {
    // threads_ is the last member declared, so the mutex, the flags and the map are built before a
    // thread can touch them.
    for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { Work(NewWorkerName()); });
}

VerifyWorkers::~VerifyWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex: otherwise a worker between testing the flags and falling asleep
        // could miss the notify and sleep out its whole wait.
        stopping_ = true;
    }
    wake_.notify_all();
    // The threads use this object's members, so all must have ended before those are destroyed.
    for (std::thread& thread : threads_) thread.join();
}

void VerifyWorkers::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    // One new run needs one worker. If none is waiting, woken_ stays set and the next Rest returns
    // at once.
    wake_.notify_one();
}

bool VerifyWorkers::Rest() {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(settings_.idleSeconds), [this] { return stopping_ || woken_; });
    // The first worker to leave uses up the wake. stopping_ is never cleared, so it ends the wait
    // of every worker.
    woken_ = false;
    return !stopping_;
}

bool VerifyWorkers::Record(const std::string& name, int64_t id, const RunVerdict& verdict) {
    for (;;) {
        try {
            // False means the claim no longer belongs to this worker; the verdict is dropped,
            // since another worker now answers for the run.
            if (store_.Finish(id, name, verdict)) return true;
            std::fprintf(stderr, "floeward-server: run %lld was taken by another worker meanwhile\n",
                         static_cast<long long>(id));
            return false;
        } catch (const StoreUnavailable& error) {
            std::fprintf(stderr, "floeward-server: cannot record run %lld yet: %s\n", static_cast<long long>(id),
                         error.what());
            // A Wake for a new run also ends this wait, so the next try may come sooner than
            // idleSeconds.
            if (!Rest()) return false;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "floeward-server: cannot record run %lld: %s\n", static_cast<long long>(id),
                         error.what());
            return false;
        }
    }
}

void VerifyWorkers::SayVerdict(int64_t id, const RunVerdict& verdict, double checkSeconds) {
    std::optional<RunRecord> record;
    try {
        // Read back rather than taken from the verdict, because Finish can itself unrank a run, as
        // a copy of another game or over a name held by another key.
        record = store_.Find(id);
    } catch (const std::exception&) {
        // Said with what the worker knows.
    }
    const RunStatus status = record ? record->status : verdict.status;
    const std::string& reason = record ? record->reason : verdict.reason;
    // A verified run with no reason is ranked: every other verified run says why not.
    std::string said = RunStatusName(status);
    said += !reason.empty() ? ": " + reason : status == RunStatus::Verified ? ", ranked" : "";
    std::fprintf(stderr, "floeward-server: run %lld %s %s (checked in %.1f s)\n", static_cast<long long>(id),
                 record ? record->name.c_str() : "?", said.c_str(), checkSeconds);
}

void VerifyWorkers::LeavePending(const std::string& name, int64_t id, const std::string& cause) {
    int times = 0;
    bool said = false;
    {
        std::lock_guard lock(mutex_);
        // A first failure creates the entry with a count of zero, so times becomes 1 and the wait
        // below is not doubled.
        Unchecked& unchecked = unchecked_[id];
        times = ++unchecked.times;
        said = unchecked.cause == cause;
        unchecked.cause = cause;
    }
    int wait = settings_.retryFirstSeconds;
    // With 5 s and 900 s, the first failure waits 5 s, the second 10 s, the eighth 640 s; the
    // ninth reaches 1280 s and is cut to 900 s. Stopping at the limit also keeps wait from
    // overflowing however often a run fails.
    for (int doubled = 1; doubled < times && wait < settings_.retryMostSeconds; ++doubled) wait *= 2;
    wait = std::min(wait, settings_.retryMostSeconds);
    try {
        if (!store_.Postpone(id, name, UnixNow() + wait)) return;  // another worker has it now
    } catch (const std::exception& error) {
        // Its claim stays: the run is taken again once that expires.
        std::fprintf(stderr, "floeward-server: cannot put run %lld back: %s\n", static_cast<long long>(id),
                     error.what());
    }
    if (!said) {
        std::fprintf(stderr, "floeward-server: run %lld stays pending, not checked: %s (checked again in %d s, then "
                     "after longer waits)\n", static_cast<long long>(id), cause.c_str(), wait);
    }
}

bool VerifyWorkers::FindNearCopies(const std::string& bytes, RunVerdict& verdict) {
    for (;;) {
        try {
            verdict.nearCopies = NearCopiesOf(store_, bytes, verdict);
            return true;
        } catch (const StoreUnavailable& error) {
            std::fprintf(stderr, "floeward-server: cannot compare a run with the ranked ones yet: %s\n", error.what());
            if (!Rest()) return false;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "floeward-server: cannot compare a run with the ranked ones: %s\n", error.what());
            return false;
        }
    }
}

void VerifyWorkers::Work(const std::string& name) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        std::optional<ClaimedRun> run;
        try {
            run = store_.Claim(name, UnixNow(), settings_.check.wallSeconds + settings_.claimMarginSeconds);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "floeward-server: cannot take a run: %s\n", error.what());
        }
        if (!run) {
            // A failed Claim also lands here, as if nothing were pending. After a re-check the
            // loop looks for pending runs again without resting; only when there was nothing to
            // re-check does it rest, and a false from Rest ends the thread.
            if (!Recheck(name) && !Rest()) return;
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        const GameCheckOutcome check = CheckReplayInGame(settings_.check, run->bytes, settings_.scratchFolder);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        if (check.result == GameCheckResult::NotChecked) {
            LeavePending(name, run->id, check.reason);
            continue;
        }
        RunVerdict verdict = VerdictOnCheck(check, run->bytes, IsoTime(UnixNow()));
        verdict.checkMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        verdict.checkedAt = UnixNow();
        // Without the comparison no verdict is recorded, since a copy could then be ranked. If the
        // workers are stopping, the test at the loop's top ends the thread.
        if (verdict.totalFrames && !FindNearCopies(run->bytes, verdict)) continue;
        if (Record(name, run->id, verdict)) SayVerdict(run->id, verdict, took.count());
        std::lock_guard lock(mutex_);
        // The count of failed checks ends with a check that gave a result, whether or not Record
        // succeeded. Erasing an id that has no entry does nothing.
        unchecked_.erase(run->id);
    }
}

bool VerifyWorkers::Recheck(const std::string& name) {
    std::optional<ClaimedRun> run;
    try {
        run = store_.ClaimRecheck(name, UnixNow(), settings_.check.wallSeconds + settings_.claimMarginSeconds,
                                  settings_.playVersion);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "floeward-server: cannot take a run to re-check: %s\n", error.what());
    }
    if (!run) return false;
    // A copy, because settings_ is const and shared by all workers, and pending runs must still be
    // checked without anyPlayVersion.
    GameCheckSettings check = settings_.check;
    check.anyPlayVersion = true;
    const GameCheckOutcome outcome = CheckReplayInGame(check, run->bytes, settings_.scratchFolder);
    // A check that says nothing about the run (the game crashed or timed out) proved nothing either way: the
    // claim is left to expire and the run is re-checked again.
    if (outcome.result == GameCheckResult::NotChecked) {
        std::fprintf(stderr, "floeward-server: the re-check of run %lld failed: %s\n", static_cast<long long>(run->id),
                     outcome.reason.c_str());
        // True means that a run was taken, not that it was settled, so Work goes on without
        // resting.
        return true;
    }
    try {
        store_.FinishRecheck(run->id, name, settings_.playVersion, outcome.result == GameCheckResult::Reproduces);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "floeward-server: cannot record the re-check of run %lld: %s\n",
                     static_cast<long long>(run->id), error.what());
    }
    return true;
}
