// Who holds a ranking name, asked of a running floeward-server on each database: a name is nobody's until a
// player's whole game under it is ranked, so runs that are rejected or not whole claim nothing.

#include <gtest/gtest.h>

#include "server/store.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

const std::string StrangerKey = "0badc0de00000000111111112222222233333333444444445555555566666666";
const std::string PlayerKey = "feedface77777777888888889999999900000000aaaaaaaabbbbbbbbcccccccc";

using NameHoldersTest = ServerDatabaseTest;

TEST_P(NameHoldersTest, ANameIsFreeUntilAWholeGameUnderItIsRankedAndThenItsPlayers) {
    TempFolder temp;
    ServerProcess server(temp.Path(), {DatabaseUrl(GetParam(), temp.Path()), 2});
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);

    // A stranger sends one sound file under a name: a lost game claimed whole, which the re-play rejects, and a
    // game that is not whole.
    std::string rejectedBytes;
    for (const ForgedRun& forged : ForgedRuns()) {
        if (forged.what == "a lost game claimed whole") rejectedBytes = forged.bytes;
    }
    ASSERT_FALSE(rejectedBytes.empty());
    const SentRun rejected = SendRun(client, rejectedBytes, "NNN", StrangerKey);
    const SentRun partial = SendRun(client, CommittedReplay("stage0"), "NNN", StrangerKey);
    ASSERT_EQ(rejected.status, 202) << rejected.body;
    ASSERT_EQ(partial.status, 202) << partial.body;
    EXPECT_EQ(WaitForVerdict(client, rejected.id, deadline)["status"], "rejected");
    EXPECT_EQ(WaitForVerdict(client, partial.id, deadline)["reason"], "not a whole game");

    // The name was never the stranger's: the player's whole game takes it.
    const SentRun whole = SendRun(client, CommittedReplay("full"), "NNN", PlayerKey);
    ASSERT_EQ(whole.status, 202) << whole.body;
    const json ranked = WaitForVerdict(client, whole.id, deadline);
    EXPECT_EQ(ranked["status"], "verified") << ranked.dump();
    EXPECT_TRUE(ranked["total_frames"].is_number()) << ranked.dump();
    const json ranking = GetJson(client, "/api/ranking");
    ASSERT_EQ(ranking["rows"].size(), 1u) << ranking.dump();
    EXPECT_EQ(ranking["rows"][0]["name"], "NNN");

    // Now it is the player's: the stranger is refused, the player is not.
    const SentRun refused = SendRun(client, RunsLike("stage0", 1)[0], "NNN", StrangerKey);
    EXPECT_EQ(refused.status, 409) << refused.body;
    EXPECT_EQ(json::parse(refused.body, nullptr, false), (json{{"error", NameHeldReason("NNN")}}));
    EXPECT_EQ(SendRun(client, RunsLike("stage0", 2)[1], "NNN", PlayerKey).status, 202);
}

INSTANTIATE_FOR_EACH_DATABASE(NameHoldersTest);

}  // namespace
