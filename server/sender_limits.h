#pragma once
// What one sender may ask of the verification workers, on top of the rate of posts: a sender is its player key
// and its address each (a stranger may change one of them per request, seldom both), and whichever of them has
// asked more counts. Past either limit a run is refused with 429 (the game keeps it and sends it again later):
//   - runs waiting to be checked: a backlog of a sender's own runs grows no further;
//   - checking time in the last hour: the workers' time one sender can take, however few runs at once.
// The workers also take the senders in turn (RunStore::Claim), so a run from anyone else waits behind a
// sender's backlog for one check per worker at most.

#include <optional>
#include <string>

#include "server/store.h"

struct SenderLimits {
    int pendingRuns = 10;
    // Of one worker's hour, a tenth.
    int checkSecondsPerHour = 360;
};

// Why a run from this sender is refused now, nothing when it is taken; `now` in Unix seconds.
std::optional<std::string> SenderRefusal(RunStore& store, const SenderLimits& limits, const std::string& keyHash,
                                         const std::string& address, int64_t now);
