// One sender's backlog against a running floeward-server with one worker, on each database: a lone run from
// another sender is checked a check or two after it is sent, not after the backlog; the backlog stops growing
// at the sender's cap of pending runs, and once its checking time for the hour is spent the sender waits.
// The senders' addresses come in the proxy's header, as behind the README's nginx.

#include <gtest/gtest.h>

#include <thread>

#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

const std::string FloodKey = "f100df100d000000111111112222222233333333444444445555555566666666";
const std::string LoneKey = "10e10e10e1000000111111112222222233333333444444445555555566666666";
const std::string NewKey = "0e00e00e00000000111111112222222233333333444444445555555566666666";
constexpr int Backlog = 25;

SentRun SendFrom(httplib::Client& client, const std::string& address, const std::string& bytes,
                 const std::string& key) {
    // Each sender under a name of its own: the flood's first game takes its name.
    const std::string name = key == FloodKey ? "FLD" : key == LoneKey ? "LNE" : "NEW";
    const auto result = client.Post(("/api/runs?name=" + name).c_str(), {{"X-Floeward-Key", key}, {"X-Real-IP", address}}, bytes,
                                    "application/octet-stream");
    if (!result) return {};
    SentRun sent{result->status, -1, result->body};
    const json answer = json::parse(result->body, nullptr, false);
    if (result->status == 202 && answer.is_object()) sent.id = answer.value("id", int64_t{-1});
    return sent;
}

int Checked(httplib::Client& client, const std::vector<int64_t>& ids) {
    int checked = 0;
    for (const int64_t id : ids) checked += GetJson(client, "/api/runs/" + std::to_string(id))["status"] != "pending";
    return checked;
}

using FairQueueTest = ServerDatabaseTest;

TEST_P(FairQueueTest, ALoneRunIsCheckedAheadOfAnotherSendersBacklogWhichIsCappedAndBudgeted) {
    TempFolder temp;
    ServerProcessSettings settings{DatabaseUrl(GetParam(), temp.Path()), 1};
    settings.pendingRuns = Backlog;
    settings.checkBudget = 1;
    settings.addressHeader = "X-Real-IP";
    ServerProcess server(temp.Path(), settings);
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);

    // The flood: whole games, each a check of its own, sent as fast as they go, and a few past the cap.
    const std::vector<std::string> runs = RunsLike("full", Backlog + 5);
    std::vector<int64_t> flood;
    int refused = 0;
    for (const std::string& run : runs) {
        const SentRun sent = SendFrom(client, "10.0.0.1", run, FloodKey);
        if (sent.status == 202) flood.push_back(sent.id);
        if (sent.status == 429) {
            ++refused;
            EXPECT_NE(sent.body.find("wait to be checked"), std::string::npos) << sent.body;
        }
    }
    EXPECT_GE(static_cast<int>(flood.size()), Backlog);
    EXPECT_GE(refused, 1) << "the flood's backlog has no cap";
    EXPECT_EQ(flood.size() + refused, runs.size());

    // The lone run comes once the worker is busy with the flood.
    while (Checked(client, {flood.front()}) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int checkedBefore = Checked(client, flood);
    const SentRun lone = SendFrom(client, "10.0.0.2", CommittedReplay("stage0"), LoneKey);
    ASSERT_EQ(lone.status, 202) << lone.body;
    const json verdict = WaitForVerdict(client, lone.id, deadline);
    ASSERT_NE(verdict["status"], "pending");
    const int checkedAfter = Checked(client, flood);
    std::printf("the lone run was checked after %d of the flood's %zu runs (%d when it was sent)\n", checkedAfter,
                flood.size(), checkedBefore);
    EXPECT_LE(checkedAfter, checkedBefore + 3) << "the lone run waited behind the flood";

    // The flood's checking time for the hour (a second here) is spent: more of its runs wait, even from another
    // address, while a sender new to the server is taken.
    for (const int64_t id : flood) WaitForVerdict(client, id, deadline);
    const SentRun late = SendFrom(client, "10.0.0.3", RunsLike("stage0", 1)[0], FloodKey);
    EXPECT_EQ(late.status, 429) << late.body;
    EXPECT_NE(late.body.find("checking time"), std::string::npos) << late.body;
    EXPECT_EQ(SendFrom(client, "10.0.0.4", RunsLike("stage0", 2)[1], NewKey).status, 202);
}

INSTANTIATE_FOR_EACH_DATABASE(FairQueueTest);

}  // namespace
