/*
 * Spells statuses, reasons and times as text and reads statuses back, keeping no state between
 * calls.
 */
#include "server/store.h"

#include <chrono>
#include <ctime>

const char* RunStatusName(RunStatus status) {
    switch (status) {
    case RunStatus::Pending: return "pending";
    case RunStatus::Verified: return "verified";
    case RunStatus::Rejected: return "rejected";
    }
    return "pending";
}

RunStatus RunStatusFromName(const std::string& name) {
    if (name == "verified") return RunStatus::Verified;
    if (name == "rejected") return RunStatus::Rejected;
    // Any other name, not just "pending", reads as Pending.
    return RunStatus::Pending;
}

std::string SameGameReason(int64_t earlier) { return "the same game as run " + std::to_string(earlier); }

std::string NameHeldReason(const std::string& name) { return "the name " + name + " belongs to another player"; }

std::string IsoTime(int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    // gmtime_r fills the caller's own tm, where gmtime would share one between threads. Time 0
    // comes out as "1970-01-01T00:00:00Z".
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
