#include "server/ranking_server.h"

#include <httplib.h>
#include <sodium.h>

#include <stdexcept>

#include "server/http_routes.h"
#include "server/store_open.h"

RankingServer::RankingServer(const ServerSettings& settings) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    store_ = OpenRunStore(settings.database);
    postLimit_ = std::make_unique<RateLimit>(settings.postsPerMinute);
    http_ = std::make_unique<httplib::Server>();
    port_ = settings.port == 0 ? http_->bind_to_any_port(settings.host)
                               : (http_->bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (port_ <= 0) {
        throw std::runtime_error("cannot listen on " + settings.host + ":" + std::to_string(settings.port));
    }
    workers_ = std::make_unique<VerifyWorkers>(*store_, settings.verify);
    AddRoutes(*http_, *store_, *postLimit_, settings.addressHeader, [this] { workers_->Wake(); });
}

// The workers stop first (each after its check), then the socket closes.
RankingServer::~RankingServer() = default;

void RankingServer::Serve() { http_->listen_after_bind(); }

void RankingServer::Stop() { http_->stop(); }
