#include "scene_services/world_ranking.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <utility>

#include "os/http_client.h"
#include "os/paths.h"
#include "scene_services/game_constants.h"
#include "scene_services/player_key.h"
#include "scene_services/run_outbox.h"
#include "scene_services/server_protocol.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// The run last fetched to be watched; one file, so that nothing piles up and a run of another server never
// stands for one of this server's.
constexpr const char* WorldRunName = "world-run.flr";
constexpr size_t MostReasonLength = 200;
// When nothing waits, the thread still looks again after this long (a run kept by another game on the folder).
constexpr auto IdleLook = std::chrono::hours(1);

// Everything the thread and the game thread share, under `mutex`. The thread reads no environment and no state
// of os/paths: the paths it needs are worked out on the game thread.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    std::atomic<bool> abandon{false};
    bool started = false;
    bool stopping = false;
    RankingSettings settings;
    std::string outboxPath;
    std::string keyPath;

    bool sendDue = false;
    Clock::time_point nextLook = Clock::now() + IdleLook;
    std::chrono::minutes backoff{RetryFirstMinutes};
    WorldSending sending;

    bool topTenAsked = false;
    int topTenBoard = 0;  // the board asked for
    WorldTopTen topTen;

    int64_t runAsked = 0;  // 0: no fetch waits for the thread
    int64_t runId = 0;     // the run the fetch is for
    WorldRunState runState = WorldRunState::None;
    std::string runBytes;  // arrived, not yet written to its file
    std::string runPath;
};
Shared shared;

// A running thread is ended before the program's statics go.
struct StopAtExit {
    ~StopAtExit() { StopWorldRanking(); }
};
StopAtExit stopAtExit;

std::string ServerUrl(const RankingSettings& settings, const std::string& path) {
    std::string server = settings.server;
    while (server.ends_with('/')) server.pop_back();
    return server + path;
}

// The server's reason, as a line of ours may quote it: printable ASCII, not too long.
std::string ReasonOf(const std::string& body) {
    const json answer = json::parse(body, nullptr, false);
    std::string reason = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                             ? answer["error"].get<std::string>()
                             : "no reason given";
    reason.erase(std::remove_if(reason.begin(), reason.end(), [](char c) { return c < ' ' || c > '~'; }), reason.end());
    return reason.substr(0, MostReasonLength);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    return !file.bad();
}

enum class SendResult { Sent, Refused, Kept };

SendResult SendRun(const RankingSettings& settings, const OutboxRun& run, const ServerKey& key) {
    std::string bytes;
    if (!ReadWholeFile(run.path, bytes)) return SendResult::Kept;
    HttpRequest request;
    request.url = ServerUrl(settings, std::string(RunsApiPath) + "?name=" + run.name);
    request.post = true;
    request.body = std::move(bytes);
    request.headers = {"Content-Type: application/octet-stream", std::string(PlayerKeyHeader) + ": " + key.key,
                       std::string(OldKeyProofHeader) + ": " + key.oldKeyProof};
    request.abandon = &shared.abandon;
    const HttpAnswer answer = HttpTransfer(request);
    if (answer.status == 202) return SendResult::Sent;
    if (answer.status == 400 || answer.status == 409 || answer.status == 413) {
        std::fprintf(stderr, "floeward: the world ranking refused the run of %s (%d): %s\n", run.name.c_str(),
                     answer.status, ReasonOf(answer.body).c_str());
        return SendResult::Refused;
    }
    return SendResult::Kept;
}

// One pass over the outbox, in file order; it stops at the first run the server did not answer for, since the
// ones after it would fare the same. Gives how many runs are left.
int SendOutbox(const RankingSettings& settings, const std::string& outboxPath, const std::string& keyPath) {
    const std::vector<OutboxRun> runs = RunsInOutbox(outboxPath);
    // The secret stays here: the server is sent its own key.
    const ServerKey key = ServerKeyOf(ReadPlayerKeyAt(keyPath), settings.server);
    int left = static_cast<int>(runs.size());
    if (key.key.empty()) return left;
    for (const OutboxRun& run : runs) {
        if (shared.abandon.load()) break;
        if (SendRun(settings, run, key) == SendResult::Kept) break;
        RemoveFileAt(run.path);
        --left;
    }
    return left;
}

// The time a board ranks a row by: a stage's board its stage's (of the row's three), the whole game's the total.
std::optional<int64_t> BoardFrames(const json& row, int board) {
    const json* frames = nullptr;
    if (board == 0) {
        if (row.contains("total_frames")) frames = &row["total_frames"];
    } else if (row.contains("stage_frames") && row["stage_frames"].is_array() &&
               row["stage_frames"].size() == static_cast<size_t>(RankingBoardCount - 1)) {
        frames = &row["stage_frames"][static_cast<size_t>(board - 1)];
    }
    if (frames == nullptr || !frames->is_number_integer()) return std::nullopt;
    return frames->get<int64_t>();
}

std::optional<WorldRow> RowOf(const json& row, int board) {
    if (!row.is_object()) return std::nullopt;
    const auto integer = [&row](const char* field) { return row.contains(field) && row[field].is_number_integer(); };
    const std::optional<int64_t> boardFrames = BoardFrames(row, board);
    if (!integer("rank") || !integer("id") || !boardFrames || !row.contains("name") || !row["name"].is_string()) {
        return std::nullopt;
    }
    WorldRow taken;
    const int64_t rank = row["rank"].get<int64_t>();
    const int64_t frames = *boardFrames;
    taken.id = row["id"].get<int64_t>();
    taken.name = row["name"].get<std::string>();
    // The top ten's ranks are 1 to 10: a row claiming another is no row of it (and would not fit its column).
    if (rank < 1 || rank > WorldTopCount || frames < 0 || frames > INT32_MAX || taken.id < 1 ||
        !IsRankingName(taken.name)) {
        return std::nullopt;
    }
    taken.rank = static_cast<int>(rank);
    taken.frames = static_cast<int>(frames);
    return taken;
}

WorldTopTen FetchTopTen(const RankingSettings& settings, int board) {
    HttpRequest request;
    // The board of this game's rules: an older play version's runs are not this game's to beat.
    request.url = ServerUrl(settings, std::string(RankingApiPath) + "?limit=" + std::to_string(WorldTopCount) +
                                          "&play_version=" + std::to_string(PlayVersion) +
                                          (board == 0 ? "" : "&board=" + RankingBoardName(board)));
    request.abandon = &shared.abandon;
    const HttpAnswer answer = HttpTransfer(request);
    WorldTopTen top;
    top.state = WorldListState::Offline;
    if (answer.status != 200 || answer.bodyCut) return top;
    const json page = json::parse(answer.body, nullptr, false);
    if (!page.is_object() || !page.contains("rows") || !page["rows"].is_array()) return top;
    top.state = WorldListState::Shown;
    for (const json& row : page["rows"]) {
        if (top.rows.size() >= WorldTopCount) break;
        if (const std::optional<WorldRow> taken = RowOf(row, board)) top.rows.push_back(*taken);
    }
    return top;
}

std::optional<std::string> FetchRun(const RankingSettings& settings, int64_t id) {
    HttpRequest request;
    request.url = ServerUrl(settings, RunFilePath(id));
    request.mostAnswerBytes = MostRunBytes;
    request.abandon = &shared.abandon;
    HttpAnswer answer = HttpTransfer(request);
    if (answer.status != 200 || answer.body.empty() || answer.bodyCut) return std::nullopt;
    return std::move(answer.body);
}

bool WorkWaits() { return shared.stopping || shared.sendDue || shared.topTenAsked || shared.runAsked != 0; }

// The thread: what the player waits for on a screen first (the top ten, a run to watch), then the outbox.
void Serve() {
    std::unique_lock lock(shared.mutex);
    while (!shared.stopping) {
        if (!shared.wake.wait_until(lock, shared.nextLook, WorkWaits)) {
            shared.sendDue = shared.settings.on;
            shared.nextLook = Clock::now() + IdleLook;
        }
        if (shared.stopping) break;
        const RankingSettings settings = shared.settings;
        if (shared.topTenAsked) {
            shared.topTenAsked = false;
            const int board = shared.topTenBoard;
            lock.unlock();
            WorldTopTen top = FetchTopTen(settings, board);
            lock.lock();
            // A board asked for meanwhile is fetched next: this one is not shown in its place.
            if (board == shared.topTenBoard) shared.topTen = std::move(top);
        } else if (shared.runAsked != 0) {
            const int64_t id = shared.runAsked;
            shared.runAsked = 0;
            lock.unlock();
            std::optional<std::string> bytes = FetchRun(settings, id);
            lock.lock();
            if (shared.runId == id) {
                shared.runState = bytes ? WorldRunState::Ready : WorldRunState::Failed;
                if (bytes) shared.runBytes = std::move(*bytes);
            }
        } else if (shared.sendDue) {
            shared.sendDue = false;
            if (!settings.on) continue;
            const std::string outbox = shared.outboxPath;
            const std::string key = shared.keyPath;
            lock.unlock();
            const int left = SendOutbox(settings, outbox, key);
            lock.lock();
            shared.sending.waiting = left;
            if (left == 0) {
                shared.backoff = std::chrono::minutes(RetryFirstMinutes);
                shared.nextLook = Clock::now() + IdleLook;
            } else {
                shared.nextLook = Clock::now() + shared.backoff;
                shared.backoff = std::min(shared.backoff * 2, std::chrono::minutes(RetryMostMinutes));
            }
        }
    }
}

// The key is made on the game's thread before the first send of it; the thread only reads it.
void PrepareToSend() {
    if (!RunsInOutbox(shared.outboxPath).empty()) MakePlayerKeyIfNone();
}

}  // namespace

void StartWorldRanking() {
    std::lock_guard lock(shared.mutex);
    if (shared.started) return;
    shared.settings = ReadRankingSettings();
    shared.outboxPath = UserFilePath(OutboxFolder);
    shared.keyPath = UserFilePath(PlayerKeyName);
    if (shared.settings.on) PrepareToSend();
    shared.sendDue = shared.settings.on;
    shared.started = true;
    shared.thread = std::thread(Serve);
}

void StopWorldRanking() {
    {
        std::lock_guard lock(shared.mutex);
        if (!shared.started) return;
        shared.stopping = true;
        shared.abandon = true;
    }
    shared.wake.notify_all();
    shared.thread.join();
    std::lock_guard lock(shared.mutex);
    shared.started = false;
    shared.stopping = false;
    shared.abandon = false;
    shared.sendDue = false;
    shared.nextLook = Clock::now() + IdleLook;
    shared.backoff = std::chrono::minutes(RetryFirstMinutes);
    shared.sending = WorldSending{};
    shared.topTenAsked = false;
    shared.topTen = WorldTopTen{};
    shared.runAsked = 0;
    shared.runId = 0;
    shared.runState = WorldRunState::None;
    shared.runBytes.clear();
}

void UseRankingSettings(const RankingSettings& settings) {
    {
        std::lock_guard lock(shared.mutex);
        shared.settings = settings;
        if (!shared.started) return;
        if (settings.on) PrepareToSend();
        shared.sendDue = settings.on;
        if (!settings.on) shared.topTen = WorldTopTen{};
    }
    shared.wake.notify_all();
}

void SendRunToWorld(const std::string& replayBytes, const std::string& name) {
    {
        std::lock_guard lock(shared.mutex);
        if (!shared.started || !shared.settings.on) return;
        if (!MakePlayerKeyIfNone() || !PutRunInOutbox(replayBytes, name)) return;
        shared.sendDue = true;
    }
    shared.wake.notify_all();
}

WorldSending WorldSendingNow() {
    std::lock_guard lock(shared.mutex);
    return shared.sending;
}

void AskForWorldTopTen(int board) {
    {
        std::lock_guard lock(shared.mutex);
        if (!shared.started || !shared.settings.on) {
            shared.topTen = WorldTopTen{};
            return;
        }
        shared.topTen = WorldTopTen{WorldListState::Loading, {}};
        shared.topTenBoard = board;
        shared.topTenAsked = true;
    }
    shared.wake.notify_all();
}

WorldTopTen WorldTopTenNow() {
    std::lock_guard lock(shared.mutex);
    return shared.topTen;
}

void AskForWorldRun(int64_t id) {
    {
        std::lock_guard lock(shared.mutex);
        shared.runId = id;
        shared.runBytes.clear();
        shared.runPath = UserFilePath(WorldRunName);
        if (!shared.started || !shared.settings.on) {
            shared.runState = WorldRunState::Failed;
            return;
        }
        shared.runState = WorldRunState::Loading;
        shared.runAsked = id;
    }
    shared.wake.notify_all();
}

WorldRunFetch WorldRunNow() {
    std::string bytes;
    int64_t id = 0;
    {
        std::lock_guard lock(shared.mutex);
        if (shared.runState != WorldRunState::Ready || shared.runBytes.empty()) {
            return {shared.runState, shared.runState == WorldRunState::Ready ? shared.runPath : ""};
        }
        bytes = std::move(shared.runBytes);
        shared.runBytes.clear();
        id = shared.runId;
    }
    const bool written = WriteUserFile(WorldRunName, bytes);
    std::lock_guard lock(shared.mutex);
    if (shared.runId != id) return {shared.runState, ""};
    if (!written) shared.runState = WorldRunState::Failed;
    return {shared.runState, written ? shared.runPath : ""};
}
