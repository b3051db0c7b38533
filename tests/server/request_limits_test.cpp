// What a stranger's requests may cost a running floeward-server: each is refused from its head before its body
// comes, a body or a head is cut off as it passes its cap, and a compressed or chunked body does not grow the
// server (its peak resident size, VmHWM) by more than a little.

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/http_connections.h"
#include "server/http_routes.h"
#include "tests/server/forged_runs.h"
#include "tests/server/raw_connection.h"
#include "tests/server/server_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// An answer that needs no body comes at once; a busy machine is given some time.
constexpr auto AnswerTime = 3s;
constexpr long MostGrowthKiB = 64 * 1024;
constexpr size_t Zeros = 256 * 1024 * 1024;
constexpr const char* PlayerKeyField = "X-Floeward-Key: 5ca1ab1e00112233445566778899aabbccddeeff0123456789abcdef01234567\r\n";

std::string PostHead(const std::string& fields) {
    return "POST /api/runs?name=ABC HTTP/1.1\r\nHost: floeward\r\n" + std::string(PlayerKeyField) + fields + "\r\n";
}

// A field of the server's /proc/PID/status in KiB: "VmHWM" (its peak resident size), "VmRSS".
long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// The peak starts again from the resident size now, so that each case's own peak is measured.
bool ResetPeak(pid_t pid) { return static_cast<bool>(std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"); }

std::string Gzipped(size_t zeros) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const std::string block(1 << 20, '\0');
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    for (size_t left = zeros; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
            stream.avail_in = static_cast<uInt>(std::min(left, block.size()));
            left -= stream.avail_in;
        }
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        deflate(&stream, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
    }
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        result = deflate(&stream, Z_FINISH);
        out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    return out;
}

std::string Brotlied(size_t zeros) {
    BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
    BrotliEncoderSetParameter(encoder, BROTLI_PARAM_QUALITY, 1);
    const std::string block(1 << 20, '\0');
    std::string out;
    std::vector<uint8_t> buffer(1 << 16);
    size_t left = zeros;
    for (bool done = false; !done;) {
        const size_t now = std::min(left, block.size());
        left -= now;
        size_t availableIn = now;
        const auto* in = reinterpret_cast<const uint8_t*>(block.data());
        const BrotliEncoderOperation operation = left == 0 ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
        do {
            size_t availableOut = buffer.size();
            uint8_t* next = buffer.data();
            BrotliEncoderCompressStream(encoder, operation, &availableIn, &in, &availableOut, &next, nullptr);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - availableOut);
        } while (availableIn > 0 || BrotliEncoderHasMoreOutput(encoder));
        done = left == 0 && BrotliEncoderIsFinished(encoder);
    }
    BrotliEncoderDestroyInstance(encoder);
    return out;
}

class RequestLimits : public ::testing::Test {
protected:
    ServerProcess& Server(int postsPerMinute = 100000) {
        ServerProcessSettings settings{"sqlite:" + (temp_.Path() / "runs.sqlite").string(), 1};
        settings.postsPerMinute = postsPerMinute;
        server_.emplace(temp_.Path(), settings);
        return *server_;
    }

    TempFolder temp_;
    std::optional<ServerProcess> server_;
};

// None of these sends its body: the answer comes without it.
TEST_F(RequestLimits, ARequestIsRefusedFromItsHeadBeforeItsBodyIsSent) {
    ServerProcess& server = Server(1);
    // The address's one run a minute, sent whole (its bytes are no replay): the next one is past the rate.
    {
        RawConnection first("127.0.0.1", server.Host(), server.Port());
        ASSERT_TRUE(first.Send(PostHead("Content-Length: 4\r\n") + "FLR?"));
        EXPECT_EQ(AnswerStatus(first.ReadAnswer(AnswerTime)), 400);
    }
    std::string manyFields;
    for (int field = 0; field < 100; ++field) manyFields += "X-Field-" + std::to_string(field) + ": 1\r\n";
    const struct {
        const char* what;
        std::string head;
        int status;
    } cases[] = {
        {"no length", PostHead(""), 411},
        {"compressed", PostHead("Content-Encoding: gzip\r\nContent-Length: 1000\r\n"), 415},
        {"past the size", PostHead("Content-Length: " + std::to_string(MostRunBytes + 1) + "\r\n"), 413},
        {"past the rate", PostHead("Content-Length: 1000\r\n"), 429},
        {"a hundred header fields", PostHead(manyFields + "Content-Length: 1000\r\n"), 431},
        {"a head of 20 KiB", PostHead("X-Long: " + std::string(20 * 1024, 'a') + "\r\nContent-Length: 1000\r\n"), 431},
        {"a deep page of the ranking", "GET /api/ranking?offset=" + std::to_string(MostRankingOffset + 1) +
                                            " HTTP/1.1\r\nHost: floeward\r\n\r\n", 400},
        {"the web page's deepest page past it", "GET /?page=" + std::to_string(MostRankingOffset / 100 + 2) +
                                                     " HTTP/1.1\r\nHost: floeward\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        RawConnection connection("127.0.0.1", server.Host(), server.Port());
        ASSERT_TRUE(connection.Send(c.head)) << c.what;
        const std::string answer = connection.ReadAnswer(AnswerTime);
        EXPECT_EQ(AnswerStatus(answer), c.status) << c.what << ": " << answer.substr(0, 200);
    }
    // The deepest page allowed is still read.
    httplib::Client client = server.Client();
    EXPECT_EQ(client.Get(("/api/ranking?offset=" + std::to_string(MostRankingOffset)).c_str())->status, 200);
}

TEST_F(RequestLimits, CompressedChunkedAndHugeHeadsDoNotGrowTheServer) {
    ServerProcess& server = Server();
    const std::string gzipped = Gzipped(Zeros);
    const std::string brotlied = Brotlied(Zeros);
    ASSERT_LT(gzipped.size(), MostRunBytes);
    const struct {
        const char* what;
        std::function<void(RawConnection&)> send;
    } cases[] = {
        {"256 MiB of zeros gzipped",
         [&](RawConnection& connection) {
             connection.Send(PostHead("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzipped.size()) +
                                      "\r\n") +
                             gzipped);
         }},
        {"256 MiB of zeros in brotli",
         [&](RawConnection& connection) {
             connection.Send(PostHead("Content-Encoding: br\r\nContent-Length: " + std::to_string(brotlied.size()) +
                                      "\r\n") +
                             brotlied);
         }},
        {"256 MiB in chunks",
         [](RawConnection& connection) {
             if (!connection.Send(PostHead("Transfer-Encoding: chunked\r\n"))) return;
             const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
             for (size_t sent = 0; sent < Zeros && connection.Send(chunk); sent += 0x100000) {
             }
             connection.Send("0\r\n\r\n");
         }},
        {"128 MiB of 4 KiB header fields",
         [](RawConnection& connection) {
             const std::string field = "X-Filler: " + std::string(4 * 1024 - 12, 'f') + "\r\n";
             if (!connection.Send("GET /healthz HTTP/1.1\r\nHost: floeward\r\n")) return;
             for (int sent = 0; sent < 32 * 1024 && connection.Send(field); ++sent) {
             }
             connection.Send("\r\n");
         }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ResetPeak(server.Pid()));
        const long before = StatusKiB(server.Pid(), "VmRSS");
        ASSERT_GT(before, 0);
        {
            RawConnection connection("127.0.0.1", server.Host(), server.Port());
            c.send(connection);
            const int status = AnswerStatus(connection.ReadAnswer(60s));
            EXPECT_TRUE(status == 0 || (status >= 400 && status < 500)) << c.what << ": " << status;
        }
        EXPECT_LT(StatusKiB(server.Pid(), "VmHWM") - before, MostGrowthKiB) << c.what;
        // The server is still there for everybody.
        httplib::Client client = server.Client();
        const auto health = client.Get("/healthz");
        ASSERT_TRUE(health) << c.what;
        EXPECT_EQ(health->status, 200) << c.what;
    }
}

// 200 connections from one address, each sending a head a byte a second, do not keep another address from being
// answered within a second; each slow head, and a kept-alive connection left idle, is cut off within seconds.
TEST_F(RequestLimits, SlowConnectionsFromOneAddressLeaveAnotherAnsweredAndAreCutOff) {
    ServerProcess& server = Server();
    std::mutex opened;
    std::vector<std::unique_ptr<RawConnection>> slow;
    // Each connection trickles from its start on.
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        while (trickling) {
            {
                std::lock_guard lock(opened);
                for (auto& connection : slow) connection->Send("X");
            }
            std::this_thread::sleep_for(1s);
        }
    });
    for (int connection = 0; connection < 200; ++connection) {
        auto next = std::make_unique<RawConnection>("127.0.0.1", server.Host(), server.Port());
        next->Send("POST /api/runs?name=ABC HTTP/1.1\r\nHost: floeward\r\n");
        std::lock_guard lock(opened);
        slow.push_back(std::move(next));
    }
    std::this_thread::sleep_for(1s);
    // Past the address's cap of open connections, each was closed as it came.
    int closed = 0;
    {
        std::lock_guard lock(opened);
        for (auto& connection : slow) closed += connection->ClosedWithin(0ms) ? 1 : 0;
    }
    EXPECT_GE(closed, 200 - ConnectionLimits{}.connectionsPerSender);
    // Connecting counts too: a server that does not accept soon enough leaves the connection in the kernel's queue.
    const auto asked = std::chrono::steady_clock::now();
    RawConnection other("127.0.0.2", server.Host(), server.Port());
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(other.Send("GET /healthz HTTP/1.1\r\nHost: floeward\r\n\r\n"));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(1s - (std::chrono::steady_clock::now() - asked));
    const std::string answer = other.ReadAnswer(std::max(left, 0ms));
    trickling = false;
    trickle.join();
    EXPECT_EQ(AnswerStatus(answer), 200) << "127.0.0.2 not answered within a second: " << answer;

    // Every slow head was cut off within a few seconds; so is the other address's idle kept-alive connection.
    int stillOpen = 0;
    for (auto& connection : slow) stillOpen += connection->ClosedWithin(15s) ? 0 : 1;
    EXPECT_EQ(stillOpen, 0);
    EXPECT_TRUE(other.ClosedWithin(15s)) << "an idle kept-alive connection is left open";
}

// Behind the proxy (whose own connections are not capped), one client's requests in flight are: bodies that do
// not come hold its places, and one more is refused at once while another client is still served.
TEST_F(RequestLimits, BehindTheProxyOneClientsRequestsInFlightAreCapped) {
    ServerProcessSettings settings{"sqlite:" + (temp_.Path() / "runs.sqlite").string(), 1};
    settings.addressHeader = "X-Real-IP";
    server_.emplace(temp_.Path(), settings);
    const auto head = [](const char* client) { return PostHead("X-Real-IP: " + std::string(client) + "\r\nContent-Length: 1000\r\n"); };
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int request = 0; request < ConnectionLimits{}.requestsPerSender; ++request) {
        waiting.push_back(std::make_unique<RawConnection>("127.0.0.1", server_->Host(), server_->Port()));
        ASSERT_TRUE(waiting.back()->Send(head("10.0.0.9")));
    }
    // The server has taken them all in before the next one comes.
    std::this_thread::sleep_for(500ms);
    RawConnection oneMore("127.0.0.1", server_->Host(), server_->Port());
    ASSERT_TRUE(oneMore.Send(head("10.0.0.9")));
    EXPECT_EQ(AnswerStatus(oneMore.ReadAnswer(AnswerTime)), 429);
    RawConnection another("127.0.0.1", server_->Host(), server_->Port());
    ASSERT_TRUE(another.Send(head("10.0.0.10") + std::string(1000, 'x')));
    EXPECT_EQ(AnswerStatus(another.ReadAnswer(AnswerTime)), 400) << "another client's bytes are read and judged";
}

// SQLite finding its disk full answers 503 (the game sends the run again later), not 500, and the server takes
// runs again once there is room.
TEST_F(RequestLimits, AFullDiskAnswers503AndRunsAreTakenAgainOnceThereIsRoom) {
    const std::vector<std::string> runs = RunsLike("gameover", 40);
    {
        // The database made first, with room.
        const ServerProcess made(temp_.Path(), ServerProcessSettings{"sqlite:" + (temp_.Path() / "runs.sqlite").string(), 1});
    }
    // No file of the server's grows past 64 KiB past the largest now (the database; SQLite's index of its log
    // takes 32 KiB): a few runs fill it.
    rlim_t largest = 32 * 1024;
    for (const auto& file : std::filesystem::directory_iterator(temp_.Path())) {
        if (file.is_regular_file()) largest = std::max<rlim_t>(largest, file.file_size());
    }
    std::optional<FileSizeLimit> fullDisk(std::in_place, largest + 64 * 1024);
    ASSERT_TRUE(fullDisk->Applied());
    ServerProcess& server = Server();
    fullDisk.reset();
    httplib::Client client = server.Client();
    SentRun refused;
    size_t sent = 0;
    for (; sent < runs.size(); ++sent) {
        refused = SendRun(client, runs[sent]);
        if (refused.status != 202) break;
    }
    ASSERT_LT(sent, runs.size()) << "the disk never filled";
    EXPECT_EQ(refused.status, 503) << refused.body;
    EXPECT_EQ(client.Get("/healthz")->status, 200);

    rlimit room{};
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_FSIZE, nullptr, &room), 0);
    room.rlim_cur = room.rlim_max;
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_FSIZE, &room, nullptr), 0);
    EXPECT_EQ(SendRun(client, runs[sent]).status, 202);
}

}  // namespace
