#pragma once
// The world ranking's HTTP API:
//   POST /api/runs?name=ABC   a replay (.flr, at most MostRunBytes) with the player's key in X-Floeward-Key
//                             (and the proof of an old key in X-Floeward-Old-Key-Proof: server/player_key.h)
//                             -> 202 {"id", "status"}; the same bytes again answer with the first run; 400
//                             {"error"} for bytes the game's reader refuses or of another play version than the
//                             server's game, a bad name or key, 409 for a name another key holds, 411/413/415/431
//                             for a head refused (http_connections.h), 429 past the address's rate or past the
//                             sender's limits (sender_limits.h), 503 while the database is out of reach
//   GET /api/runs/ID          the run -> {"id", "status", "reason", "name", "stage_frames", "total_frames",
//                             "submitted", "verified", "play_version"} (null where unknown), 404 for none
//   GET /api/ranking?limit=N&offset=M&play_version=V&board=B   the board of play version V (default: the
//                             server's game's): verified whole games, fastest first; with board=stage1 to stage3
//                             that stage's board of them, a row per player (RunStore::StageRanking); board=game or
//                             none the whole game's -> {"rows": [...], "total", "play_version", "board",
//                             "earlier_play_versions"}; M at most MostRankingOffset
//   GET /runs/ID.flr          the replay's bytes
//   GET /healthz              "ok"

#include <cstddef>
#include <functional>
#include <string>

#include "scene_services/server_protocol.h"  // the paths, MostRunBytes, the name rule
#include "server/rate_limit.h"
#include "server/sender_limits.h"
#include "server/store_ranking_cache.h"

class HttpRouter;

constexpr int DefaultRankingLimit = 10;
constexpr int MostRankingLimit = 100;

struct RouteSettings {
    // Behind a reverse proxy on this machine every request comes from the loopback address: when not empty, the
    // header ("X-Real-IP") in which the proxy gives the client's address, believed only from the loopback (as
    // ClientAddress takes it, server/client_address.h).
    std::string addressHeader;
    SenderLimits senderLimits;
    // This server's address as the game's Config names it, canonical (scene_services/server_address.h); "" when
    // not known, and then no old key's proof is taken (server/player_key.h).
    std::string serverAddress;
};

// `runSent` is called after a new run is stored (the workers are woken). `playVersion` is the server's game's
// (GamePlayVersion): the runs it takes and the board it shows first.
void AddRoutes(HttpRouter& server, RankingCacheStore& store, RateLimit& postLimit, const RouteSettings& settings,
               int playVersion, std::function<void()> runSent);
