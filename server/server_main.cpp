// floeward-server: the world ranking. Serves until SIGINT or SIGTERM, then lets the running checks finish.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "server/ranking_server.h"
#include "server/server_options.h"
#include "server/store_open.h"

int main(int argc, char** argv) {
    ServerSettings settings;
    if (const int early = ParseServerOptions(argc, argv, settings, stdout, stderr); early != ServeRuns) return early;
    // Without its game the server would reject every run it is sent.
    if (access(settings.verify.check.game.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "floeward-server: cannot run the game %s (--game PATH)\n",
                     settings.verify.check.game.c_str());
        return 1;
    }
    // The signals are taken by one thread waiting for them; every other thread inherits them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    try {
        RankingServer server(settings);
        std::fprintf(stderr, "floeward-server: listening on %s, runs in %s, checked by %s\n",
                     server.Endpoint().c_str(), DatabaseForLog(settings.database).c_str(),
                     settings.verify.check.game.c_str());
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.Stop();
        });
        server.Serve();
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "floeward-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
