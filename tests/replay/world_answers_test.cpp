// The game's side of the world ranking against a server that answers as it pleases: the answer's status decides
// what becomes of a run, whatever its body; the World page shows only rows of a top ten.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "menus/rank_scene.h"
#include "os/paths.h"
#include "scene_services/input.h"
#include "scene_services/run_outbox.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"
#include "scene_services/world_ranking.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/scene_step.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_draws.h"
#include "tests/support/wait_for.h"

namespace {

// An HTTP server on a free loopback port that answers every request with one status and body, and counts the
// requests that came for each path.
class CannedServer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one, and getsockname
    // reads it back for Url(). The socket listens before the thread starts, so a client may
    // connect as soon as the constructor returns.
    CannedServer(int status, std::string body) : status_(status), body_(std::move(body)) {
        listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listening_, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        ::listen(listening_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    // Joining before the close keeps Serve() from polling a descriptor that is already closed. The
    // join can wait out one poll of up to 50 ms, or an answer still under way.
    ~CannedServer() {
        stopping_ = true;
        thread_.join();
        ::close(listening_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Matches by prefix, so "/api/runs" also counts "/api/runs?name=ABC". The lock is needed
    // because the serving thread appends to the same list.
    int Requests(const std::string& pathStart) {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const std::string& path : paths_) count += path.starts_with(pathStart);
        return count;
    }

private:
    void Serve() {
        while (!stopping_) {
            pollfd waiting{listening_, POLLIN, 0};
            // The timeout brings the loop back to look at stopping_ even when no client connects.
            if (::poll(&waiting, 1, 50) != 1) continue;
            const int connection = ::accept(listening_, nullptr, nullptr);
            if (connection < 0) continue;
            Answer(connection);
            ::close(connection);
        }
    }
    void Answer(int connection) {
        std::string request;
        char buffer[65536];
        size_t end = std::string::npos;
        size_t length = 0;
        // The whole request is read before the answer goes out, since closing a socket with bytes
        // unread can reset the connection and lose the answer. With the blank line found at 120
        // and a Content-Length of 500, reading goes on until 624 bytes are in.
        while (end == std::string::npos || request.size() < end + 4 + length) {
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
            if (end == std::string::npos && (end = request.find("\r\n\r\n")) != std::string::npos) {
                const size_t field = request.find("Content-Length: ");
                // A match past the blank line belongs to the body and is ignored. The 16 skips
                // "Content-Length: ", and stoul stops at the carriage return.
                if (field != std::string::npos && field < end) length = std::stoul(request.substr(field + 16));
            }
        }
        {
            std::lock_guard lock(mutex_);
            // The path lies between the first two spaces: "GET /api/ranking HTTP/1.1" gives
            // "/api/ranking". It is noted before the answer is sent, so a client that has its
            // answer is already counted.
            const size_t path = request.find(' ') + 1;
            paths_.push_back(request.substr(path, request.find(' ', path) - path));
        }
        const std::string answer = "HTTP/1.1 " + std::to_string(status_) + " Canned\r\nContent-Type: application/json\r\n" +
                                   "Content-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" +
                                   body_;
        for (size_t sent = 0; sent < answer.size();) {
            // MSG_NOSIGNAL turns a connection closed by the reader into an error return; SIGPIPE
            // would end the whole test program.
            const ssize_t wrote = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return;  // the game stops reading at its cap
            sent += static_cast<size_t>(wrote);
        }
    }

    const int status_;
    const std::string body_;
    int listening_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    // Started in the constructor's body, not its initializer list, so the mutex and the list
    // declared below exist before Serve() uses them.
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

class WorldAnswersTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseGameFilesFolder(FLOEWARD_SOURCE_DIR);
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
    }
    void TearDown() override {
        // Also covers a test that a failed ASSERT ended early, with the ranking still running.
        StopWorldRanking();
        ClearInput();
        KitEnd();
        UseGameFilesFolder("");
    }
    static size_t RunsWaiting() { return RunsInOutbox(UserFilePath(OutboxFolder)).size(); }

    TempFolder folder;
};

TEST_F(WorldAnswersTest, ARunAnswered202IsSentWhateverTheBodyHolds) {
    // 3 << 20 is 3,145,728 spaces: a long body that is not JSON either, leaving the status alone
    // to settle the run.
    CannedServer server(202, std::string(3 << 20, ' '));
    ASSERT_TRUE(WriteRankingSettings({true, server.Url()}));
    StartWorldRanking();
    std::ifstream replay(std::string(FLOEWARD_SOURCE_DIR) + "/tests/replays/full.flr", std::ios::binary);
    SendRunToWorld({std::istreambuf_iterator<char>(replay), {}}, "ABC");
    ASSERT_TRUE(WaitFor([] { return RunsWaiting() == 0; })) << "a 202 with a long body counted as no answer";
    StopWorldRanking();
    // A run sent again after its 202 would make this 2.
    EXPECT_EQ(server.Requests("/api/runs"), 1);
}

TEST_F(WorldAnswersTest, TheWorldPageShowsOnlyRowsOfATopTen) {
    // Only the first row has a rank from 1 to 10. 11 is the nearest rank past the end, and
    // 2147483647 is the largest a 32-bit int holds, so it can be read as a number and still has to
    // be dropped.
    CannedServer server(200, R"({"rows": [{"rank": 1, "id": 7, "name": "ONE", "total_frames": 900},
                                          {"rank": 2147483647, "id": 8, "name": "BIG", "total_frames": 950},
                                          {"rank": 11, "id": 9, "name": "ELV", "total_frames": 990}],
                                 "total": 3})");
    ASSERT_TRUE(WriteRankingSettings({true, server.Url()}));
    StartWorldRanking();
    std::unique_ptr<Scenes> table(MakeRankingScene());
    auto& rank = dynamic_cast<RankScene&>(*table);
    StepScene(rank, {VK_RIGHT});
    ASSERT_TRUE(WaitFor([&] {
        StepScene(rank);
        return rank.world.state != WorldListState::Loading;
    }));
    // Rows out of range are left out one by one; they do not turn the whole answer into a failure.
    ASSERT_EQ(rank.world.state, WorldListState::Shown);
    ASSERT_EQ(rank.world.rows.size(), 1u);
    EXPECT_EQ(rank.world.rows[0].name, "ONE");
    TextDrawRecorder recorder;
    rank.draw();
    GfxDropFrame();
    for (const DrawnText& drawn : TextDrawRecorder::Drawn()) {
        // The rank is searched for inside each text, as it could be drawn together with other
        // characters.
        EXPECT_EQ(drawn.text.find("2147483647"), std::string::npos) << drawn.text;
        EXPECT_NE(drawn.text, "BIG");
    }
}

}  // namespace
