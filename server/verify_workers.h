#pragma once
// The verification workers: threads that take pending runs from the store one at a time, have the game check
// each in a child process, and record the verdict. A worker's claim lasts a little longer than a check may take,
// so a run whose worker died (its server killed mid-check) is taken again once the claim expires. A verdict the
// database cannot take just now is kept and recorded once it is back. When no run is pending they re-check the
// ranked runs of older play versions by the game's rules, one at a time, so that a new run never waits behind
// more than the one re-check a worker is running.
//
// A check that says nothing about the run (the server's game or machine failed it: see game_check.h) records no
// verdict: the run stays pending and is checked again after a wait that doubles each time, from
// retryFirstSeconds up to retryMostSeconds. Each verdict is one line on stderr (run, name, verdict, reason, how
// long the check took; never a key), and so is a run left pending, once for each cause.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/game_check.h"
#include "server/store.h"

struct VerifySettings {
    GameCheckSettings check;
    std::string scratchFolder;  // where the checks' private folders are made
    int workers = 1;
    // How long an idle worker waits before it looks for runs sent to another server on the same database.
    int idleSeconds = 2;
    // How long a worker's claim outlives the check's own timeout, so that only a dead worker's claim expires:
    // long enough for a live one to record its verdict on a busy machine.
    int claimMarginSeconds = 60;
    // The game's play version (GamePlayVersion): the board its verdicts rank on.
    int playVersion = 1;
    int retryFirstSeconds = 5;
    int retryMostSeconds = 15 * 60;
};

class VerifyWorkers {
public:
    VerifyWorkers(RunStore& store, VerifySettings settings);
    ~VerifyWorkers();  // stops them, each after the check it is running
    VerifyWorkers(const VerifyWorkers&) = delete;
    VerifyWorkers& operator=(const VerifyWorkers&) = delete;

    // A run was sent: an idle worker looks at once.
    void Wake();

private:
    void Work(const std::string& name);
    // Waits idleSeconds, less when woken; false when the workers are stopping.
    bool Rest();
    // Fills a ranked verdict's near copies, again and again while the database is out of reach; false when the
    // workers stop first or the store fails otherwise (the run is left to be taken again when its claim expires).
    bool FindNearCopies(const std::string& bytes, RunVerdict& verdict);
    // Records a verdict, again and again while the database is out of reach (restarting): a checked run must not
    // wait out its claim. Given up when the workers stop first; true once recorded.
    bool Record(const std::string& name, int64_t id, const RunVerdict& verdict);
    // The verdict's line, as the store keeps it (a copy of a ranked game says whose).
    void SayVerdict(int64_t id, const RunVerdict& verdict, double checkSeconds);
    // A run whose check said nothing about it, given back to be checked again later.
    void LeavePending(const std::string& name, int64_t id, const std::string& cause);
    // Takes an older board's ranked run and re-checks it; false when there is none to take.
    bool Recheck(const std::string& name);

    RunStore& store_;
    const VerifySettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool woken_ = false;
    // The runs left pending by this server's checks: how often, and the cause last said.
    struct Unchecked {
        int times = 0;
        std::string cause;
    };
    std::map<int64_t, Unchecked> unchecked_;  // under mutex_
    std::vector<std::thread> threads_;
};

// A name for a worker no other worker of any server shares: random, from libsodium (started).
std::string NewWorkerName();
