// floeward-server and its game, as an operator meets them: a server whose game cannot check refuses to start or
// leaves the runs pending until it can, and every verdict is one line of the server's output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "replay/replay.h"
#include "tests/server/forged_runs.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file that does not exist reads as an empty string, so a log or counter not yet written simply
// holds no lines.
std::string ReadWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A last line without its newline is counted too, so a server's output may be searched while it is
// still being written.
std::vector<std::string> LinesWith(const std::string& output, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST(ServerChecks, AServerWhoseGameCannotFindItsFilesRefusesToStartWithOneLine) {
    TempFolder temp;
    const fs::path log = temp.Path() / "server.log";
    const std::string command = std::string(FLOEWARD_SERVER_PROGRAM) + " --listen 127.0.0.1:0 --db sqlite:" +
                                (temp.Path() / "runs.sqlite").string() + " --game " + FLOEWARD_PROGRAM +
                                " --game-data " + (temp.Path() / "gone").string() + " --check-memory 0 >" +
                                log.string() + " 2>&1";
    // Returns only when the command ends: a server that started after all would keep the test
    // waiting here. Both output streams go to the log, so the line is found whichever one it is
    // written to.
    const int status = std::system(command.c_str());
    // The exit code has a meaning only if the process ended by itself, so that is asked first; a
    // crash by a signal does not pass as a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string output = ReadWhole(log);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_TRUE(output.starts_with("floeward-server: the game ")) << output;
    EXPECT_NE(output.find("cannot find the game files"), std::string::npos) << output;
    EXPECT_NE(output.find("--game-data DIR"), std::string::npos) << output;
}

// The game stands behind a script that, while the file "broken" is there, fails as a game without its files does.
TEST(ServerChecks, ARunCheckedWhileTheGameIsBrokenStaysPendingAndIsVerifiedOnceItIsMended) {
    TempFolder temp;
    const fs::path broken = temp.Path() / "broken";
    const fs::path attempts = temp.Path() / "attempts";
    // Every start while "broken" exists adds one empty line to the attempts file, which lets the
    // test count checks that the server does not report. Otherwise exec puts the real game in the
    // shell's place, with its arguments, exit code and output unchanged.
    temp.WriteFile("game.sh", "#!/bin/sh\nif [ -e " + broken.string() + " ]; then echo >>" + attempts.string() +
                                  "; echo 'Floeward: cannot find the game files (img/, sound/, data/) in: gone'"
                                  " >&2; exit 2; fi\nexec " FLOEWARD_PROGRAM " \"$@\"\n");
    fs::permissions(temp.Path() / "game.sh", fs::perms::owner_all);
    ServerProcessSettings settings;
    settings.database = DatabaseUrl(TestDatabase::Sqlite, temp.Path());
    settings.workers = 1;
    settings.game = (temp.Path() / "game.sh").string();
    ServerProcess server(temp.Path(), settings);
    httplib::Client client = server.Client();

    // Only now, after the server is up: with the game broken from the beginning it would refuse to
    // start.
    temp.WriteFile("broken", "");
    const SentRun sent = SendRun(client, CommittedReplay("full"));
    ASSERT_EQ(sent.status, 202) << sent.body;
    const std::string said = "run " + std::to_string(sent.id) + " stays pending";
    // One deadline serves both waits below, the first report and the second attempt together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LinesWith(server.Output(), said).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(LinesWith(server.Output(), said).size(), 1u) << server.Output();
    EXPECT_EQ(GetJson(client, "/api/runs/" + std::to_string(sent.id))["status"], "pending");
    // Sent again meanwhile, it is still the pending run, not a rejected one.
    EXPECT_EQ(SendRun(client, CommittedReplay("full")).body, sent.body);
    // Checked again while still broken, it is not said again.
    const auto checkedTwice = [&] {
        const std::string lines = ReadWhole(attempts);
        // Two lines mean the run was taken up again after the first failure. Only then does the
        // count of one message show that the repeat was kept quiet.
        return std::count(lines.begin(), lines.end(), '\n') >= 2;
    };
    while (!checkedTwice() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(checkedTwice());

    // With the file gone the next attempt reaches the real game; the server is neither restarted
    // nor sent the run again.
    fs::remove(broken);
    const json run = WaitForVerdict(client, sent.id, std::chrono::steady_clock::now() + std::chrono::seconds(120));
    EXPECT_EQ(run["status"], "verified") << run.dump();
    EXPECT_TRUE(run["total_frames"].is_number()) << run.dump();
    // Counted once more after the verdict, so attempts made between the last count and the mending
    // are covered too.
    EXPECT_EQ(LinesWith(server.Output(), said).size(), 1u) << server.Output();
}

// Each verdict is one line: the run, its name, the verdict and its reason, the check's time; the player's key never.
TEST(ServerChecks, EachVerdictIsOneLineOfTheServersOutput) {
    TempFolder temp;
    ServerProcessSettings settings;
    settings.database = DatabaseUrl(TestDatabase::Sqlite, temp.Path());
    ServerProcess server(temp.Path(), settings);
    httplib::Client client = server.Client();

    Replay diverging;
    ASSERT_EQ(DecodeReplay(CommittedReplay("gameover"), diverging), "");
    diverging.input.erase(diverging.input.begin() + static_cast<std::ptrdiff_t>(diverging.input.size() / 2));
    // The line is a regular expression, so the brackets around the time are escaped, and the time
    // and the frame number, which vary, are matched as digits.
    struct Case {
        std::string bytes;
        const char* name;
        std::string line;  // after "run ID NAME "
    };
    const Case cases[] = {
        {CommittedReplay("full"), "AAA", "verified, ranked \\(checked in [0-9.]+ s\\)"},
        {CommittedReplay("gameover"), "BBB", "verified: not a whole game \\(checked in [0-9.]+ s\\)"},
        {EncodeReplay(diverging), "CCC",
         "rejected: does not reproduce: it parts from its recorded game at frame [0-9]+ \\(checked in [0-9.]+ s\\)"},
    };
    std::vector<int64_t> ids;
    for (const Case& c : cases) {
        const SentRun sent = SendRun(client, c.bytes, c.name);
        ASSERT_EQ(sent.status, 202) << sent.body;
        ids.push_back(sent.id);
    }
    // All verdicts must be in before the output is read, as it is taken once for all three runs.
    for (const int64_t id : ids) {
        WaitForVerdict(client, id, std::chrono::steady_clock::now() + std::chrono::seconds(120));
    }
    const std::string output = server.Output();
    for (size_t at = 0; at < ids.size(); ++at) {
        // The space after the id keeps run 1 from also matching the line of run 12.
        const std::string run = "floeward-server: run " + std::to_string(ids[at]) + " ";
        const std::vector<std::string> lines = LinesWith(output, run);
        ASSERT_EQ(lines.size(), 1u) << output;
        // regex_match has to cover the whole line, so anything added before or after the expected
        // text fails.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(run + cases[at].name + " " + cases[at].line))) << lines[0];
    }
    EXPECT_EQ(output.find("5ca1ab1e"), std::string::npos) << output;
}

}  // namespace
