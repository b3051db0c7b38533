#include <gtest/gtest.h>

#include <vector>

#include "server/server_options.h"
#include "server/store_open.h"
#include "tests/support/temp_folder.h"

namespace {

int Parse(std::vector<const char*> arguments, ServerSettings& settings) {
    arguments.insert(arguments.begin(), "floeward-server");
    FILE* sink = std::fopen("/dev/null", "w");
    const int result = ParseServerOptions(static_cast<int>(arguments.size()), const_cast<char**>(arguments.data()),
                                          settings, sink, sink);
    std::fclose(sink);
    return result;
}

TEST(ServerOptions, DefaultsPutTheDatabaseInTheStateFolder) {
    TempFolder temp;
    ServerSettings settings;
    ASSERT_EQ(Parse({}, settings), ServeRuns);
    EXPECT_EQ(settings.host, "127.0.0.1");
    EXPECT_EQ(settings.port, 8470);
    EXPECT_EQ(settings.database, "sqlite:" + (temp.Path() / "state/floeward-server/runs.sqlite").string());
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "state/floeward-server"));
    EXPECT_EQ(settings.verify.workers, 1);
    EXPECT_EQ(settings.postsPerMinute, 30);
    EXPECT_EQ(settings.verify.claimMarginSeconds, 60);
    EXPECT_FALSE(settings.verify.check.game.empty());
}

TEST(ServerOptions, ValuesAreTakenOrTheCommandLineRefused) {
    TempFolder temp;
    ServerSettings settings;
    ASSERT_EQ(Parse({"--listen", "0.0.0.0:9000", "--db", "sqlite:/srv/runs.db", "--workers", "4", "--game", "/g",
                     "--game-data", "/d", "--posts-per-minute", "5", "--address-header", "X-Real-IP",
                     "--check-seconds", "60", "--check-memory", "0", "--claim-margin", "5", "--pending-runs", "3",
                     "--check-budget", "90", "--public-url", "HTTPS://Ranking.Example.org:443/"},
                    settings),
              ServeRuns);
    EXPECT_EQ(settings.host, "0.0.0.0");
    EXPECT_EQ(settings.port, 9000);
    EXPECT_EQ(settings.database, "sqlite:/srv/runs.db");
    EXPECT_EQ(settings.verify.workers, 4);
    EXPECT_EQ(settings.verify.check.game, "/g");
    EXPECT_EQ(settings.verify.check.gameData, "/d");
    EXPECT_EQ(settings.postsPerMinute, 5);
    EXPECT_EQ(settings.routes.addressHeader, "X-Real-IP");
    EXPECT_EQ(settings.verify.check.cpuSeconds, 60);
    EXPECT_EQ(settings.verify.check.wallSeconds, 90);
    EXPECT_EQ(settings.verify.check.addressSpaceMiB, 0);
    EXPECT_EQ(settings.verify.claimMarginSeconds, 5);
    EXPECT_EQ(settings.routes.senderLimits.pendingRuns, 3);
    EXPECT_EQ(settings.routes.senderLimits.checkSecondsPerHour, 90);
    EXPECT_EQ(settings.routes.serverAddress, "https://ranking.example.org");

    // An IPv6 host as a URL writes it, or bare: the last colon is the port's.
    for (const auto& [listen, host] : {std::pair{"[::1]:8471", "::1"}, std::pair{"::1:8471", "::1"},
                                       std::pair{"[::]:8471", "::"}}) {
        ServerSettings v6;
        ASSERT_EQ(Parse({"--listen", listen}, v6), ServeRuns) << listen;
        EXPECT_EQ(v6.host, host) << listen;
        EXPECT_EQ(v6.port, 8471) << listen;
    }

    for (const char* uri : {"postgresql://ranking@db.example:5432/floeward", "postgres:///floeward"}) {
        ServerSettings shared;
        ASSERT_EQ(Parse({"--db", uri}, shared), ServeRuns) << uri;
        EXPECT_EQ(shared.database, uri);
    }

    const std::vector<std::vector<const char*>> refused = {
        {"--listen", "8470"},       {"--listen", ":8470"},      {"--listen", "host:70000"},
        {"--listen", "[::1:8470"},  {"--listen", "::1]:8470"},  {"--listen", "[]:8470"},
        {"--db", "postgres:x"},     {"--db", "sqlite:"},        {"--db", "/srv/runs.db"},
        {"--db", "mysql://x"},      {"--workers", "0"},
        {"--workers", "two"},       {"--posts-per-minute", "0"}, {"--check-seconds", "1.5"},
        {"--claim-margin", "0"},    {"--unknown", "x"},         {"--workers"},
        {"--pending-runs", "0"},    {"--check-budget", "-1"},   {"--public-url", "ranking.example.org"},
    };
    for (const auto& arguments : refused) {
        ServerSettings unused;
        EXPECT_EQ(Parse(arguments, unused), 2) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    }
    ServerSettings unused;
    EXPECT_EQ(Parse({"--help"}, unused), 0);
}

TEST(ServerOptions, ADatabaseIsLoggedWithoutItsPassword) {
    const std::string logged = DatabaseForLog("postgresql://ranking:s3cret@db.example:5433/floeward");
    EXPECT_EQ(logged, "PostgreSQL user=ranking dbname=floeward host=db.example port=5433");
    EXPECT_EQ(DatabaseForLog("postgresql://db.example/floeward?password=s3cret").find("s3cret"), std::string::npos);
    EXPECT_EQ(DatabaseForLog("sqlite:/srv/runs.db"), "sqlite:/srv/runs.db");
}

}  // namespace
