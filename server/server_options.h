#pragma once
// floeward-server's command line:
//   --listen HOST:PORT      where to listen (127.0.0.1:8470; [::1]:8470, [::]:8470 for IPv4 and IPv6); behind a
//                           reverse proxy for TLS in production
//   --db sqlite:PATH        the database ($XDG_STATE_HOME/floeward-server/runs.sqlite), or
//   --db postgresql://...   a PostgreSQL database (a libpq connection URI) that several servers may share
//   --workers N             verification workers (1)
//   --game PATH             the game that checks runs (the floeward beside the server, else on PATH)
//   --game-data DIR         the game's files, for a game that does not find its own (a build tree's)
//   --posts-per-minute N    runs one address may send a minute (30)
//   --address-header NAME   behind a reverse proxy: the header holding the client's address (X-Real-IP)
//   --check-seconds N       a check's CPU time; its wall-clock timeout is half as long again (120)
//   --check-memory MIB      a check's address space, 0 for no limit (2048)
//   --claim-margin N        seconds a worker's claim on a run outlives the check's wall-clock timeout; a run
//                           whose server died mid-check is taken again once it has passed (60)
//   --pending-runs N        runs of one sender (key or address) waiting to be checked at most (10)
//   --check-budget SECONDS  checking time one sender's runs may take an hour (360)
//   --public-url URL        the server's address as players' Config names it: players known by the key of older
//                           games keep their names (server/player_key.h)

#include <cstdio>
#include <string>

#include "server/ranking_server.h"

// What to do after parsing: serve, or end the program with this code (--help: 0, a bad command line: 2).
constexpr int ServeRuns = -1;

int ParseServerOptions(int argc, char** argv, ServerSettings& settings, FILE* out, FILE* err);
