#include "server/ranking_server.h"

#include <sodium.h>

#include <stdexcept>

#include "server/game_play_version.h"
#include "server/http_connections.h"
#include "server/http_router.h"
#include "server/http_routes.h"
#include "server/store_open.h"
#include "server/store_ranking_cache.h"

namespace {

// Threads running requests that have arrived. A request holds one while it waits for the database; waiting
// connections hold none.
constexpr int HttpThreads = 16;

}  // namespace

RankingServer::RankingServer(const ServerSettings& settings) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    store_ = std::make_unique<RankingCacheStore>(OpenRunStore(settings.database));
    postLimit_ = std::make_unique<RateLimit>(settings.postsPerMinute);
    // The game's rules decide the board: asked once, before any run is checked.
    VerifySettings verify = settings.verify;
    verify.playVersion = playVersion_ = GamePlayVersion(verify.check);
    routes_ = std::make_unique<HttpRouter>();
    AddRoutes(*routes_, *store_, *postLimit_, settings.routes, verify.playVersion, [this] { workers_->Wake(); });
    http_ = std::make_unique<HttpConnections>(*routes_, settings.host, settings.port, settings.routes.addressHeader);
    workers_ = std::make_unique<VerifyWorkers>(*store_, verify);
}

// The workers stop first (each after its check), then the socket closes.
RankingServer::~RankingServer() = default;

int RankingServer::Port() const { return http_->Port(); }

std::string RankingServer::Endpoint() const { return http_->Endpoint(); }

void RankingServer::Serve() { http_->Serve(HttpThreads); }

void RankingServer::Stop() { http_->Stop(); }
