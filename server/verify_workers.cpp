#include "server/verify_workers.h"

#include <sodium.h>

#include <chrono>
#include <cstdio>

#include "server/near_copies.h"
#include "server/run_verdict.h"

namespace {

// The claim outlives the check's own timeout, so only a dead worker's claim expires.
constexpr int ClaimMarginSeconds = 60;

}  // namespace

std::string NewWorkerName() {
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

VerifyWorkers::VerifyWorkers(RunStore& store, VerifySettings settings) : store_(store), settings_(std::move(settings)) {
    for (int i = 0; i < settings_.workers; ++i) threads_.emplace_back([this] { Work(NewWorkerName()); });
}

VerifyWorkers::~VerifyWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void VerifyWorkers::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

bool VerifyWorkers::Rest() {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(settings_.idleSeconds), [this] { return stopping_ || woken_; });
    woken_ = false;
    return !stopping_;
}

void VerifyWorkers::Record(const std::string& name, int64_t id, const RunVerdict& verdict) {
    for (;;) {
        try {
            if (!store_.Finish(id, name, verdict)) {
                std::fprintf(stderr, "floeward-server: run %lld was taken by another worker meanwhile\n",
                             static_cast<long long>(id));
            }
            return;
        } catch (const StoreUnavailable& error) {
            std::fprintf(stderr, "floeward-server: cannot record run %lld yet: %s\n", static_cast<long long>(id),
                         error.what());
            if (!Rest()) return;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "floeward-server: cannot record run %lld: %s\n", static_cast<long long>(id),
                         error.what());
            return;
        }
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
            run = store_.Claim(name, UnixNow(), settings_.check.wallSeconds + ClaimMarginSeconds);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "floeward-server: cannot take a run: %s\n", error.what());
        }
        if (!run) {
            if (!Rest()) return;
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        const GameCheckOutcome check = CheckReplayInGame(settings_.check, run->bytes, settings_.scratchFolder);
        RunVerdict verdict = VerdictOnCheck(check, run->bytes, IsoTime(UnixNow()));
        verdict.checkMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count();
        verdict.checkedAt = UnixNow();
        if (verdict.totalFrames && !FindNearCopies(run->bytes, verdict)) continue;
        Record(name, run->id, verdict);
    }
}
