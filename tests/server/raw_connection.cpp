/*
 * Wraps one blocking TCP socket so that tests can write raw bytes to a server and watch how it
 * answers or hangs up. The constructor binds and connects, and socket_ stays -1 if any step fails,
 * so callers can ask Open() first. Reading and waiting for a close both poll against a fixed
 * deadline before they call recv, which keeps a silent server from blocking a test for good. The
 * text gathered by ReadAnswer is what AnswerStatus takes.
 */
#include "tests/server/raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Tries the text as IPv4, then as IPv6. Only numeric addresses pass, since inet_pton looks up no
// names.
bool FillAddress(const std::string& text, int port, sockaddr_storage& address, socklen_t& length) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    std::memset(&address, 0, sizeof address);
    if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v4;
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v6;
        return true;
    }
    return false;
}

// An answer is whole once its head has come and as many body bytes as its Content-Length says.
bool IsWholeAnswer(const std::string& bytes) {
    const size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return false;
    const std::string head = bytes.substr(0, headEnd);
    // With no Content-Length the length stays 0, so such an answer counts as whole at the end of
    // its head.
    size_t length = 0;
    for (const char* name : {"Content-Length: ", "content-length: "}) {
        if (const size_t at = head.find(name); at != std::string::npos) {
            length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
        }
    }
    // The 4 is the blank line's own bytes: a head of 40 bytes with Content-Length 5 is whole at
    // 49.
    return bytes.size() >= headEnd + 4 + length;
}

}  // namespace

RawConnection::RawConnection(const std::string& from, const std::string& to, int port) {
    sockaddr_storage local{}, remote{};
    socklen_t localLength = 0, remoteLength = 0;
    // Port 0 lets the kernel pick a free local port.
    if (!FillAddress(from, 0, local, localLength) || !FillAddress(to, port, remote, remoteLength)) return;
    // The socket takes the remote's family, so both addresses must be of the same one or bind
    // fails.
    socket_ = socket(remote.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&local), localLength) != 0 ||
        connect(socket_, reinterpret_cast<sockaddr*>(&remote), remoteLength) != 0) {
        close(socket_);
        socket_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (socket_ >= 0) close(socket_);
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the test process.
        const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

std::string RawConnection::ReadAnswer(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::string answer;
    char buffer[4096];
    while (!IsWholeAnswer(answer)) {
        // Worked out anew each round, so a trickling server cannot stretch the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{socket_, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        answer.append(buffer, static_cast<size_t>(got));
    }
    return answer;
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{socket_, POLLIN, 0};
        // Polled once even when no time is left: a connection closed already is seen.
        if (poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return false;
        if (recv(socket_, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

int AnswerStatus(const std::string& answer) {
    if (!answer.starts_with("HTTP/1.")) return 0;
    // The status starts after "HTTP/1.", one version digit and a space: 7 + 1 + 1 = 9.
    return std::atoi(answer.c_str() + 9);
}
