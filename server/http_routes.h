#pragma once
// The world ranking's HTTP API:
//   POST /api/runs?name=ABC   a replay (.flr, at most MostRunBytes) with the player's key in X-Floeward-Key
//                             -> 202 {"id", "status"}; the same bytes again answer with the first run; 400
//                             {"error"} for bytes the game's reader refuses or of another play version than the
//                             server's game, a bad name or key, 409 for a name
//                             another key holds, 413 past the size, 429 past the address's rate, 503 while the
//                             database is out of reach
//   GET /api/runs/ID          the run -> {"id", "status", "reason", "name", "stage_frames", "total_frames",
//                             "submitted", "verified", "play_version"} (null where unknown), 404 for none
//   GET /api/ranking?limit=N&offset=M&play_version=V   the board of play version V (default: the server's
//                             game's): verified whole games, fastest first -> {"rows": [...], "total",
//                             "play_version", "earlier_play_versions"}; M at most MostRankingOffset
//   GET /runs/ID.flr          the replay's bytes
//   GET /healthz              "ok"

#include <cstddef>
#include <functional>
#include <string>

#include "scene_services/server_protocol.h"  // the paths, MostRunBytes, the name rule
#include "server/rate_limit.h"
#include "server/store_ranking_cache.h"

class HttpRouter;

constexpr int DefaultRankingLimit = 10;
constexpr int MostRankingLimit = 100;

// `runSent` is called after a new run is stored (the workers are woken). `addressHeader` as ClientAddress takes
// it (server/client_address.h): the rate limit counts the client's address. `playVersion` is the server's game's
// (GamePlayVersion): the runs it takes and the board it shows first.
void AddRoutes(HttpRouter& server, RankingCacheStore& store, RateLimit& postLimit, const std::string& addressHeader,
               int playVersion, std::function<void()> runSent);
