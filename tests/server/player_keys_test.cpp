// What a player's game sends one server proves nothing at another: against a running floeward-server on each
// database, told its address, a key and proof captured by a hostile server are refused under the player's
// name, while the player's own game, sending this server's key, keeps the name its old game (which sent the
// secret itself) won there, and from then on the old key is refused too.

#include <gtest/gtest.h>

#include "scene_services/player_key.h"
#include "server/player_key.h"
#include "server/store.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

using nlohmann::json;

namespace {

const std::string Secret = "5eC2e75eC2e70000111111112222222233333333444444445555555566666666";
constexpr const char* Address = "https://ranking.example.org";

int Send(httplib::Client& client, const std::string& bytes, const ServerKey& sent) {
    httplib::Headers headers = {{PlayerKeyHeader, sent.key}};
    if (!sent.oldKeyProof.empty()) headers.emplace(OldKeyProofHeader, sent.oldKeyProof);
    const auto result = client.Post("/api/runs?name=OLD", headers, bytes, "application/octet-stream");
    return result ? result->status : 0;
}

using PlayerKeysTest = ServerDatabaseTest;

TEST_P(PlayerKeysTest, ACapturedKeyIsRefusedElsewhereAndAnOldKeysNamesMoveToThisServersKey) {
    const std::string secret = [] {
        std::string lower = Secret;
        for (char& digit : lower) digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
        return lower;
    }();
    TempFolder temp;
    ServerProcessSettings settings{DatabaseUrl(GetParam(), temp.Path()), 2};
    settings.publicUrl = Address;
    ServerProcess server(temp.Path(), settings);
    httplib::Client client = server.Client();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);

    // The player's old game sent the secret itself, and won the name with it.
    const SentRun old = SendRun(client, CommittedReplay("full"), "OLD", secret);
    ASSERT_EQ(old.status, 202) << old.body;
    ASSERT_TRUE(WaitForVerdict(client, old.id, deadline)["total_frames"].is_number());

    // The player's new game tried a hostile server once: what it was sent is worth nothing here.
    const ServerKey captured = ServerKeyOf(secret, "https://hostile.example.net");
    const std::vector<std::string> runs = RunsLike("stage0", 5);
    EXPECT_EQ(Send(client, runs[0], captured), 409);
    EXPECT_EQ(Send(client, runs[0], {captured.key, ""}), 409);

    // Sent to this server, however Config spells its address, it keeps the name, now under this server's key.
    const ServerKey here = ServerKeyOf(secret, "HTTPS://Ranking.Example.org:443/");
    EXPECT_NE(here.key, captured.key);
    EXPECT_EQ(Send(client, runs[1], here), 202);
    EXPECT_EQ(Send(client, runs[2], {here.key, ""}), 202) << "the name is this key's now";
    EXPECT_EQ(SendRun(client, runs[3], "OLD", secret).status, 409) << "the secret no longer holds it";
    EXPECT_EQ(Send(client, runs[3], captured), 409);
    EXPECT_EQ(Send(client, runs[4], {ServerKeyOf(secret, "https://ranking.example.org/other").key, ""}), 409);
}

INSTANTIATE_FOR_EACH_DATABASE(PlayerKeysTest);

}  // namespace
