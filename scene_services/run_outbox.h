#pragma once
// The runs waiting to be sent to the world ranking: the per-user folder "outbox", one replay a file, named
// "<digest>-<NAME>.flr" after the replay's bytes (16 hex digits) and the ranking name it goes under. A run stays
// there until the server has answered for it, so a game that ends offline, or a program closed in the middle
// of a send, sends it at a later start.

#include <string>
#include <vector>

constexpr const char* OutboxFolder = "outbox";

// Keeps the run under `name` in the outbox; on the game's thread. The same run twice is one file. false when it
// could not be kept (the stderr line says so) or the name is not a ranking name (IsRankingName).
bool PutRunInOutbox(const std::string& replayBytes, const std::string& name);

struct OutboxRun {
    std::string path;  // whole path
    std::string name;  // the ranking name
};
// The runs in the outbox folder at `folderPath` (its whole path), in name order; for the thread that sends.
// Files of other names are left alone.
std::vector<OutboxRun> RunsInOutbox(const std::string& folderPath);
