#include "server/ranking_server.h"

#include <httplib.h>
#include <sodium.h>

#include <stdexcept>

#include "server/http_routes.h"
#include "server/store_open.h"
#include "server/store_ranking_cache.h"

namespace {

// Connections served at once: a reverse proxy's pool of kept-alive connections and more.
constexpr size_t HttpThreads = 128;
// Requests one kept-alive connection may make before it is closed.
constexpr size_t KeptAliveRequests = 1000;

}  // namespace

RankingServer::RankingServer(const ServerSettings& settings) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    store_ = std::make_unique<RankingCacheStore>(OpenRunStore(settings.database));
    postLimit_ = std::make_unique<RateLimit>(settings.postsPerMinute);
    http_ = std::make_unique<httplib::Server>();
    // Answers are small and a kept-alive client sends its next request at once: without TCP_NODELAY each answer
    // waited for the client's delayed acknowledgement (40 ms).
    http_->set_tcp_nodelay(true);
    // httplib gives each connection a thread for as long as it is kept alive; a connection past the pool waits
    // for one, and its request with it (half a second at the 99th percentile for 64 clients on 14 threads).
    http_->new_task_queue = [] { return new httplib::ThreadPool(HttpThreads); };
    // httplib closes a kept-alive connection after five requests by default: the client connects again, and
    // queues again for a thread.
    http_->set_keep_alive_max_count(KeptAliveRequests);
    port_ = settings.port == 0 ? http_->bind_to_any_port(settings.host)
                               : (http_->bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on " + settings.host + ":" + std::to_string(settings.port));
    }
    workers_ = std::make_unique<VerifyWorkers>(*store_, settings.verify);
    AddRoutes(*http_, *store_, *postLimit_, settings.routes, [this] { workers_->Wake(); });
}

// The workers stop first (each after its check), then the socket closes.
RankingServer::~RankingServer() = default;

void RankingServer::Serve() { http_->listen_after_bind(); }

void RankingServer::Stop() { http_->stop(); }
