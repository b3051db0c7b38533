/*
 * Refuses a sender whose load, read once from the store, has reached a limit; waiting runs are
 * tested before checking time.
 */
#include "server/sender_limits.h"

namespace {

constexpr int64_t HourSeconds = 3600;

}  // namespace

std::optional<std::string> SenderRefusal(RunStore& store, const SenderLimits& limits, const std::string& keyHash,
                                         const std::string& address, int64_t now) {
    const SenderLoad load = store.LoadOf(keyHash, address, now - HourSeconds);
    // With the limit at 10, a sender with 9 waiting may add a tenth, not an eleventh.
    if (load.pendingRuns >= limits.pendingRuns) {
        return "too many of your runs wait to be checked; send again later";
    }
    if (load.checkSeconds >= limits.checkSecondsPerHour) {
        return "your runs have had their checking time for this hour; send again later";
    }
    return std::nullopt;
}
