// Where a running floeward-server listens and whom it counts as a sender: an IPv6 address in brackets, the
// reverse proxy's loopback on a listener for IPv4 and IPv6 alike, an IPv6 sender by its /64.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"

namespace {

// Whether this machine has an IPv6 loopback to listen on.
bool HasIPv6Loopback() {
    const int probe = socket(AF_INET6, SOCK_STREAM, 0);
    if (probe < 0) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return bound;
}

void ExpectSendersCounted(const std::string& listen);

ServerProcessSettings Settings(const TempFolder& temp, const std::string& listen) {
    ServerProcessSettings settings{"sqlite:" + (temp.Path() / "runs.sqlite").string(), 1};
    settings.listen = listen;
    return settings;
}

TEST(ServerAddresses, ListensOnAnIPv6AddressInBrackets) {
    if (!HasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback here";
    TempFolder temp;
    ServerProcess server(temp.Path(), Settings(temp, "[::1]:0"));
    EXPECT_EQ(server.Host(), "::1");
    httplib::Client client = server.Client();
    const auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->body, "ok");
}

// Behind the proxy each client address it names is a sender of its own, and an IPv6 client is counted by its
// /64: on an IPv4 listener and on one for both (where the proxy's connections come from ::ffff:127.0.0.1).
TEST(ServerAddresses, TheProxysClientsAreCountedOnEitherListenerAndIPv6ByItsSlash64) {
    if (!HasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback here";
    for (const char* listen : {"127.0.0.1:0", ":::0"}) {
        SCOPED_TRACE(listen);
        ExpectSendersCounted(listen);
    }
}

void ExpectSendersCounted(const std::string& listen) {
    TempFolder temp;
    ServerProcessSettings settings = Settings(temp, listen);
    settings.addressHeader = "X-Real-IP";
    settings.postsPerMinute = 1;
    ServerProcess server(temp.Path(), settings);
    httplib::Client client("127.0.0.1", server.Port());
    const struct {
        const char* client;
        bool counted;  // false: past its minute's one run
    } posts[] = {
        {"10.0.0.1", true},
        {"10.0.0.2", true},
        {"10.0.0.1", false},
        {"2001:db8:1:2::1", true},
        {"2001:db8:1:2:ffff::1", false},  // the same /64
        {"2001:db8:1:3::1", true},
        {"::ffff:10.0.0.2", false},  // 10.0.0.2 as an IPv6 socket writes it
    };
    for (const auto& post : posts) {
        const auto answer =
            client.Post("/api/runs?name=ABC", {{"X-Real-IP", post.client}}, "not a replay", "application/octet-stream");
        ASSERT_TRUE(answer) << post.client;
        EXPECT_EQ(answer->status == 429, !post.counted) << post.client << ": " << answer->status << " " << answer->body;
    }
}

}  // namespace
