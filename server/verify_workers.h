#pragma once
// The verification workers: threads that take pending runs from the store one at a time, have the game check
// each in a child process, and record the verdict. A worker's claim lasts a little longer than a check may take,
// so a run whose worker died (its server killed mid-check) is taken again once the claim expires. A verdict the
// database cannot take just now is kept and recorded once it is back.

#include <condition_variable>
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
    // wait out its claim. Given up when the workers stop first.
    void Record(const std::string& name, int64_t id, const RunVerdict& verdict);

    RunStore& store_;
    const VerifySettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool woken_ = false;
    std::vector<std::thread> threads_;
};

// A name for a worker no other worker of any server shares: random, from libsodium (started).
std::string NewWorkerName();
