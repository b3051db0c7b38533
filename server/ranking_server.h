#pragma once
// floeward-server put together: the store, the HTTP routes on a listening socket and the verification workers.

#include <memory>
#include <string>

#include "server/http_routes.h"
#include "server/rate_limit.h"
#include "server/store.h"
#include "server/verify_workers.h"

class HttpConnections;
class HttpRouter;
class RankingCacheStore;

struct ServerSettings {
    std::string host = "127.0.0.1";  // an IPv6 address without its brackets
    int port = 8470;  // 0: any free port (Port() gives it)
    std::string database;  // as --db gives it: sqlite:PATH or a postgresql:// URI (see store_open.h)
    int postsPerMinute = 30;  // runs one address may send a minute
    RouteSettings routes;  // the header a reverse proxy gives addresses in, what a sender may ask, this address
    VerifySettings verify;
};

class RankingServer {
public:
    // Opens the store and binds the socket; throws std::runtime_error (with why) when either fails.
    explicit RankingServer(const ServerSettings& settings);
    ~RankingServer();
    RankingServer(const RankingServer&) = delete;
    RankingServer& operator=(const RankingServer&) = delete;

    int Port() const;
    // Where it listens: "127.0.0.1:8470", "[::1]:8470".
    std::string Endpoint() const;
    // The play version of its game: the board it ranks on.
    int PlayVersion() const { return playVersion_; }
    // Serves until Stop() (called from any thread); Serve() has returned before the server is destroyed.
    void Serve();
    void Stop();

private:
    std::unique_ptr<RankingCacheStore> store_;
    std::unique_ptr<RateLimit> postLimit_;
    std::unique_ptr<HttpRouter> routes_;
    std::unique_ptr<HttpConnections> http_;
    std::unique_ptr<VerifyWorkers> workers_;
    int port_ = 0;
    int playVersion_ = 0;
};
