#pragma once
// The server's connections: Boost.Beast on Asio, event-driven. A connection waiting for a slow or idle sender
// holds no thread, only its socket and buffer; threads run only requests that have fully arrived. cpp-httplib's
// server gave each connection a thread for as long as it stayed open, so as many slow senders as threads stopped
// it for everybody, and it read a body whole (chunked or decompressed) before any cap applied.
//
// What a sender is allowed, all before its body is read:
//   - open connections from one sender (SenderKey: an IPv4 address, an IPv6 /64) and from all, capped: one past
//     the cap is closed as it is accepted. The trusted reverse proxy (see ClientAddress) is not capped by its own
//     address: its clients' addresses are counted for the requests in flight.
//   - a request's head (request line and header fields, at most mostHeadBytes in at most mostHeaderFields
//     fields, else 431) has headTime from the connection's start or the previous answer: that is also how long a
//     kept-alive connection may idle. Its body then has bodyTime and a second more for each bodyBytesASecond of
//     its length (a chunked body's: the cap), so a 256 KiB run may take 26 s, a slow phone's upload; its answer
//     has answerTime. Past those the connection is closed.
//   - a POST without Content-Length or a chunked body is answered 411 at once; a Content-Encoding other than
//     identity 415 (bodies are never decompressed); a length past the router's cap 413, and a chunked body is cut
//     off with 413 as it passes the cap. Then the router's head check (the rate limit) and the sender's requests
//     in flight (429 past requestsPerSender).

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "server/http_router.h"

struct ConnectionLimits {
    int connectionsPerSender = 16;
    int requestsPerSender = 8;
    int connections = 4096;  // less where the process may not open so many files
    std::chrono::milliseconds headTime = std::chrono::seconds(5);
    std::chrono::milliseconds bodyTime = std::chrono::seconds(10);
    size_t bodyBytesASecond = 16 * 1024;
    std::chrono::milliseconds answerTime = std::chrono::seconds(10);
    size_t mostHeadBytes = 16 * 1024;
    size_t mostHeaderFields = 64;
    int keptAliveRequests = 1000;  // then the connection is closed
};

class HttpConnections {
public:
    // Binds `host` ("127.0.0.1", "::1", "::" for IPv4 and IPv6 alike, a host name) and `port` (0: any free one);
    // throws std::runtime_error (with why) when it cannot. `addressHeader` as ClientAddress takes it.
    HttpConnections(const HttpRouter& router, const std::string& host, int port, const std::string& addressHeader,
                    const ConnectionLimits& limits = {});
    ~HttpConnections();
    HttpConnections(const HttpConnections&) = delete;
    HttpConnections& operator=(const HttpConnections&) = delete;

    int Port() const;
    // Where it listens as a URL writes it: "127.0.0.1:8470", "[::1]:8470".
    std::string Endpoint() const;
    // Serves on `threads` threads until Stop() (called from any thread); open connections are then closed.
    void Serve(int threads);
    void Stop();

private:
    class Listener;
    std::unique_ptr<Listener> listener_;
};
