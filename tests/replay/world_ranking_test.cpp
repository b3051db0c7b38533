// The game's side of the world ranking against a real floeward-server, started as its own program on a free
// loopback port with a database in the test's folder, its runs checked by the real game: a whole game sent, the
// World page showing it and its run watched; a game ended offline kept and sent at the next start; nothing sent
// while off; the program's end never held up by a server that does not answer.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/result_scene.h"
#include "menus/rank_scene.h"
#include "os/child_process.h"
#include "os/http_client.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay/replay_session.h"
#include "replay_screens/replay_viewer.h"
#include "scene_services/game_constants.h"
#include "scene_services/input.h"
#include "scene_services/player_key.h"
#include "scene_services/run_outbox.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"
#include "scene_services/world_ranking.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/scene_step.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_draws.h"
#include "tests/support/wait_for.h"

#ifndef FLOEWARD_SERVER_PROGRAM
#define FLOEWARD_SERVER_PROGRAM ""
#endif

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string Committed(const std::string& name) {
    std::ifstream file(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A loopback socket bound to a free port: listening (it takes connections and never answers), or closed
// again at once, so that nothing answers there.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening) {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        if (listening) {
            ::listen(descriptor_, 4);
        } else {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~LoopbackSocket() {
        if (accepted_ >= 0) ::close(accepted_);
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Waits for a connection; true once one came.
    bool Accept(int seconds) {
        pollfd waiting{descriptor_, POLLIN, 0};
        if (::poll(&waiting, 1, seconds * 1000) != 1) return false;
        accepted_ = ::accept(descriptor_, nullptr, nullptr);
        return accepted_ >= 0;
    }
    // The first line of the request on the connection taken, "" when none comes within `seconds`.
    std::string RequestLine(int seconds) const {
        std::string request;
        pollfd readable{accepted_, POLLIN, 0};
        while (request.find("\r\n") == std::string::npos && ::poll(&readable, 1, seconds * 1000) == 1) {
            char chunk[512];
            const ssize_t got = ::recv(accepted_, chunk, sizeof chunk, 0);
            if (got <= 0) return "";
            request.append(chunk, static_cast<size_t>(got));
        }
        const size_t end = request.find("\r\n");
        return end == std::string::npos ? "" : request.substr(0, end);
    }

private:
    int descriptor_ = -1;
    int accepted_ = -1;
    int port_ = 0;
};

// floeward-server on a port of its choosing (it names it on its first line).
class ServerProgram {
public:
    explicit ServerProgram(const fs::path& folder) {
        const std::string why = process_.Start({FLOEWARD_SERVER_PROGRAM, "--listen", "127.0.0.1:0", "--db",
                                                "sqlite:" + (folder / "runs.sqlite").string(), "--workers", "1",
                                                "--game", FLOEWARD_PROGRAM, "--game-data", FLOEWARD_SOURCE_DIR,
                                                "--check-memory", "0"});
        EXPECT_EQ(why, "");
        const std::string said = "listening on 127.0.0.1:";
        WaitFor([&] {
            for (const std::string& line : process_.TakeLines()) {
                const size_t at = line.find(said);
                if (at != std::string::npos) port_ = std::stoi(line.substr(at + said.size()));
            }
            int code = 0;
            return port_ != 0 || process_.Ended(code);
        });
        EXPECT_NE(port_, 0) << "the server did not start";
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    json Get(const std::string& path) const {
        HttpRequest request;
        request.url = Url() + path;
        const HttpAnswer answer = HttpTransfer(request);
        json body = json::parse(answer.body, nullptr, false);
        return answer.status == 200 ? body : json{{"status", answer.status}};
    }
    // A run sent under `name` with `key`, as another program would: the answer's status.
    int Post(const std::string& name, const std::string& bytes, const std::string& key) const {
        HttpRequest request;
        request.url = Url() + "/api/runs?name=" + name;
        request.post = true;
        request.body = bytes;
        request.headers = {"Content-Type: application/octet-stream", std::string(PlayerKeyHeader) + ": " + key};
        return HttpTransfer(request).status;
    }

private:
    ChildProcess process_;  // stopped when the test ends
    int port_ = 0;
};

class WorldRankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(FLOEWARD_SERVER_PROGRAM).empty()) GTEST_SKIP() << "built without floeward-server";
        UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
        std::copy(std::begin(DefaultPadBindings), std::end(DefaultPadBindings), PadBindings);
    }
    void TearDown() override {
        StopWorldRanking();
        ClearInput();
        KitEnd();
        UseGameFilesFolder("");
    }

    static void Start(bool on, const std::string& server) {
        ASSERT_TRUE(WriteRankingSettings({on, server}));
        StartWorldRanking();
    }
    static size_t RunsWaiting() { return RunsInOutbox(UserFilePath(OutboxFolder)).size(); }

    // The World page from the title's ranking, once its top ten stands other than "...".
    static std::unique_ptr<Scenes> WorldPage() {
        std::unique_ptr<Scenes> table(MakeRankingScene());
        auto& rank = dynamic_cast<RankScene&>(*table);
        StepScene(rank, {VK_RIGHT});
        EXPECT_TRUE(rank.worldShown);
        EXPECT_TRUE(WaitFor([&] {
            StepScene(rank);
            return rank.world.state != WorldListState::Loading;
        }));
        return table;
    }
    static bool Draws(Scenes& scene, const std::string& text) {
        TextDrawRecorder recorder;
        scene.draw();
        GfxDropFrame();
        bool shown = false;
        for (const DrawnText& drawn : TextDrawRecorder::Drawn()) shown = shown || drawn.text == text;
        return shown;
    }

    TempFolder folder;
};

TEST_F(WorldRankingTest, AWholeGameIsSentVerifiedShownOnTheWorldPageAndWatched) {
    ServerProgram server(folder.Path());
    Start(true, server.Url());
    const std::string full = Committed("full.flr");
    Replay replay;
    ASSERT_EQ(DecodeReplay(full, replay), "");
    int total = 0;
    for (const ReplayClearedStage& cleared : replay.outcome.cleared) total += cleared.frames;

    SendRunToWorld(full, "XYZ");
    const std::string keyPath = UserFilePath(PlayerKeyName);
    EXPECT_TRUE(IsPlayerKey(ReadPlayerKeyAt(keyPath)));
    struct stat status {};
    ASSERT_EQ(::stat(keyPath.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_TRUE(WaitFor([] { return RunsWaiting() == 0; })) << "the run was never answered for";
    ASSERT_TRUE(WaitFor([&] { return server.Get("/api/ranking").value("total", 0) == 1; })) << "never verified";
    // The server was sent the key the game derived for it: the secret itself holds nothing there.
    const std::string secret = ReadPlayerKeyAt(keyPath);
    EXPECT_EQ(server.Post("XYZ", Committed("stage0.flr"), secret), 409);
    EXPECT_EQ(server.Post("XYZ", Committed("stage0.flr"), ServerKeyOf(secret, server.Url()).key), 202);

    std::unique_ptr<Scenes> table = WorldPage();
    auto& rank = dynamic_cast<RankScene&>(*table);
    ASSERT_EQ(rank.world.state, WorldListState::Shown);
    ASSERT_EQ(rank.world.rows.size(), 1u);
    EXPECT_EQ(rank.world.rows[0].name, "XYZ");
    EXPECT_EQ(rank.world.rows[0].rank, 1);
    EXPECT_EQ(rank.world.rows[0].frames, total);
    EXPECT_TRUE(Draws(rank, "XYZ"));

    EXPECT_EQ(StepScene(rank, {'Z'}), nullptr);
    EXPECT_TRUE(rank.fetchingRun);
    std::unique_ptr<Scenes> viewer;
    ASSERT_TRUE(WaitFor([&] { return (viewer = StepScene(rank)) != nullptr; }));
    ASSERT_NE(dynamic_cast<ReplayViewerScene*>(viewer.get()), nullptr);
    table.reset();
    std::ifstream fetched(UserFilePath("world-run.flr"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fetched), {}), full);
    for (int shown = 0; shown < 30; ++shown) StepScene(*viewer);
    std::unique_ptr<Scenes> back = StepScene(*viewer, {VK_ESCAPE});
    viewer.reset();
    auto* world = dynamic_cast<RankScene*>(back.get());
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->worldShown);
    EXPECT_EQ(world->worldRow, 0);
    EXPECT_EQ(StepScene(*world, {VK_LEFT}), nullptr);
    EXPECT_FALSE(world->worldShown);
}

// Right and left switch the World page's boards, each a top ten of its own with its own time; left from the
// whole game's leads back to this machine's table, and a row watched comes back to its board.
TEST_F(WorldRankingTest, LeftAndRightSwitchTheWorldPagesBoardsAndAWatchedRowComesBackToItsBoard) {
    ServerProgram server(folder.Path());
    Start(true, server.Url());
    const std::string full = Committed("full.flr");
    Replay replay;
    ASSERT_EQ(DecodeReplay(full, replay), "");
    ASSERT_EQ(replay.outcome.cleared.size(), 3u);
    SendRunToWorld(full, "XYZ");
    ASSERT_TRUE(WaitFor([&] { return server.Get("/api/ranking").value("total", 0) == 1; })) << "never verified";

    std::unique_ptr<Scenes> table = WorldPage();
    auto& rank = dynamic_cast<RankScene&>(*table);
    const auto shownBoard = [&rank] {
        return WaitFor([&rank] {
            StepScene(rank);
            return rank.world.state != WorldListState::Loading;
        }) && rank.world.state == WorldListState::Shown && rank.world.rows.size() == 1;
    };
    EXPECT_TRUE(Draws(rank, Tr("ゲーム全体")));
    for (int board = 1; board <= 3; ++board) {
        SCOPED_TRACE("stage " + std::to_string(board));
        StepScene(rank, {VK_RIGHT});
        EXPECT_EQ(rank.worldBoard, board);
        ASSERT_TRUE(shownBoard());
        EXPECT_EQ(rank.world.rows[0].frames, replay.outcome.cleared[static_cast<size_t>(board - 1)].frames);
        EXPECT_TRUE(Draws(rank, WorldBoardName(board)));
        EXPECT_TRUE(Draws(rank, WorldBoardHint(board)));
    }
    StepScene(rank, {VK_RIGHT});
    EXPECT_EQ(rank.worldBoard, 3) << "the last board stays";
    StepScene(rank, {VK_LEFT});
    EXPECT_EQ(rank.worldBoard, 2);
    ASSERT_TRUE(shownBoard());

    EXPECT_EQ(StepScene(rank, {'Z'}), nullptr);
    std::unique_ptr<Scenes> viewer;
    ASSERT_TRUE(WaitFor([&] { return (viewer = StepScene(rank)) != nullptr; }));
    table.reset();
    std::unique_ptr<Scenes> back = StepScene(*viewer, {VK_ESCAPE});
    viewer.reset();
    auto* world = dynamic_cast<RankScene*>(back.get());
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->worldShown);
    EXPECT_EQ(world->worldBoard, 2);
    for (int board = 1; board >= 0; --board) {
        StepScene(*world, {VK_LEFT});
        EXPECT_TRUE(world->worldShown);
        EXPECT_EQ(world->worldBoard, board);
    }
    StepScene(*world, {VK_LEFT});
    EXPECT_FALSE(world->worldShown);
}

TEST_F(WorldRankingTest, ARunEndedOfflineIsKeptAndSentAtTheNextStart) {
    const LoopbackSocket closed(false);
    Start(true, closed.Url());
    SendRunToWorld(Committed("full.flr"), "ABC");
    // A pass that found the run and could not send it.
    ASSERT_TRUE(WaitFor([] { return WorldSendingNow().waiting == 1; }));
    EXPECT_EQ(RunsWaiting(), 1u);
    std::unique_ptr<Scenes> world = WorldPage();
    EXPECT_TRUE(Draws(*world, "世界ランキングのサーバーにつながりません"));
    EXPECT_TRUE(Draws(*world, "送信を待つ記録: 1"));
    world.reset();
    StopWorldRanking();
    EXPECT_EQ(RunsWaiting(), 1u);

    // A file the server cannot take as a replay is refused for good and leaves the outbox too.
    folder.WriteFile(UserFile(std::string(OutboxFolder) + "/0000000000000000-QQQ.flr"), "not a replay");
    ServerProgram server(folder.Path());
    Start(true, server.Url());
    ASSERT_TRUE(WaitFor([] { return RunsWaiting() == 0; }));
    EXPECT_EQ(server.Get("/api/runs/1").value("name", ""), "ABC");
    EXPECT_EQ(server.Get("/api/runs/2").value("status", json()), 404);
}

TEST_F(WorldRankingTest, NothingIsSentWhileOff) {
    ServerProgram server(folder.Path());
    const std::string kept = std::string(OutboxFolder) + "/0123456789abcdef-ABC.flr";
    folder.WriteFile(UserFile(kept), Committed("full.flr"));
    Start(false, server.Url());
    SendRunToWorld(Committed("full.flr"), "XYZ");
    std::unique_ptr<Scenes> world = WorldPage();
    EXPECT_TRUE(Draws(*world, "世界ランキングはオフです (Config で変えられます)"));
    world.reset();
    AskForWorldRun(1);
    EXPECT_EQ(WorldRunNow().state, WorldRunState::Failed);
    StopWorldRanking();
    EXPECT_EQ(RunsWaiting(), 1u) << "the run kept from before waits; the new one is not kept";
    EXPECT_FALSE(fs::exists(UserFilePath(PlayerKeyName)));
    EXPECT_EQ(server.Get("/api/ranking").value("total", -1), 0);
    EXPECT_EQ(server.Get("/api/runs/1").value("status", json()), 404);

    // On again, the run that waited goes.
    Start(true, server.Url());
    ASSERT_TRUE(WaitFor([] { return RunsWaiting() == 0; }));
    EXPECT_EQ(server.Get("/api/runs/1").value("name", ""), "ABC");
}

// A recorded game that ends through the results and the name entry goes to the outbox under the name typed
// there; one left with Escape does not. The results stand in the host in place of play (the game's own path to
// them takes minutes of it); the session only follows the screens.
TEST_F(WorldRankingTest, AGameEndedThroughItsNameEntryGoesToTheOutboxUnderThatName) {
    const LoopbackSocket closed(false);
    Start(true, closed.Url());
    RecordGames(true);
    const auto frame = [](Scenes& host, const std::vector<int>& keys) {
        uint8_t state[KeyboardStateSize] = {};
        for (int key : keys) state[key] = KeyDownBit;
        UseScriptedKeyboard(state);
        EXPECT_TRUE(TakeInputSnapshot());
        Scenes* next = host.update(nullptr);
        host.draw();
        GfxDropFrame();
        return next;
    };
    auto game = std::make_unique<GameScene>(FirstStage);
    frame(*game, {});
    delete game->childScene;
    game->childScene = new ResultScene(1000, 2000, 3000, 0);
    frame(*game, {VK_RETURN});
    for (int rolled = 0; rolled < RollFramesBeforeLeaving; ++rolled) frame(*game, {});
    // To the name entry, Z A A saved, the table left for the title.
    const std::vector<std::vector<int>> keys = {{VK_RETURN}, {}, {VK_UP}, {}, {'Z'}, {}, {VK_RETURN}};
    for (const std::vector<int>& down : keys) ASSERT_EQ(frame(*game, down), game.get());
    ASSERT_TRUE(IsTitleScene(game->childScene));
    game.reset();

    std::vector<OutboxRun> waiting = RunsInOutbox(UserFilePath(OutboxFolder));
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].name, "ZAA");
    std::ifstream file(waiting[0].path, std::ios::binary);
    Replay sent;
    ASSERT_EQ(DecodeReplay(std::string(std::istreambuf_iterator<char>(file), {}), sent), "");
    EXPECT_EQ(sent.stage, FirstStage);
    EXPECT_EQ(sent.outcome.ending, ReplayEnding::AllCleared);

    auto left = std::make_unique<GameScene>(FirstStage);
    frame(*left, {});
    // Escape leaves the host for the title it made.
    const std::unique_ptr<Scenes> title(frame(*left, {VK_ESCAPE}));
    ASSERT_TRUE(IsTitleScene(title.get()));
    left.reset();
    RecordGames(false);
    UseScriptedKeyboard(nullptr);
    EXPECT_EQ(RunsInOutbox(UserFilePath(OutboxFolder)).size(), 1u) << "a game left with Escape is not sent";
}

// A send in flight to a server that never answers is abandoned at the end: the run stays for the next start.
// A ranking server keeps a board per play version: the World page asks for the one of this game's rules, the
// whole game's or a stage's.
TEST_F(WorldRankingTest, TheWorldPageAsksForTheBoardsOfItsOwnPlayVersion) {
    const std::pair<int, std::string> boards[] = {{0, ""}, {2, "&board=stage2"}};
    for (const auto& [board, query] : boards) {
        LoopbackSocket server(true);
        Start(true, server.Url());
        AskForWorldTopTen(board);
        ASSERT_TRUE(server.Accept(60));
        EXPECT_EQ(server.RequestLine(60),
                  "GET /api/ranking?limit=10&play_version=" + std::to_string(PlayVersion) + query + " HTTP/1.1");
        StopWorldRanking();
    }
}

TEST_F(WorldRankingTest, TheEndAbandonsASendInFlight) {
    LoopbackSocket silent(true);
    Start(true, silent.Url());
    SendRunToWorld(Committed("full.flr"), "ABC");
    ASSERT_TRUE(silent.Accept(60));
    const auto before = std::chrono::steady_clock::now();
    StopWorldRanking();
    // The request's own timeout is half a minute; abandoning it takes a fraction of a second.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(RunsWaiting(), 1u);
}

}  // namespace
