// floeward-server: the world ranking. Serves until SIGINT or SIGTERM, then lets the running checks finish.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "server/check_scratch.h"
#include "server/game_check.h"
#include "server/ranking_server.h"
#include "server/server_options.h"
#include "server/store_open.h"

int main(int argc, char** argv) {
    ServerSettings settings;
    if (const int early = ParseServerOptions(argc, argv, settings, stdout, stderr); early != ServeRuns) return early;
    // As typed, against the folder the server was started in: the checks run in folders of their own.
    MakeGamePathsAbsolute(settings.verify.check);
    // The signals are taken by one thread waiting for them; every other thread inherits them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    try {
        const CheckScratch scratch(settings.verify.scratchFolder);
        settings.verify.scratchFolder = scratch.Folder();
        // Without a game that runs and finds its files the server could check no run it is sent.
        std::string version;
        if (const std::string wrong = CheckTheGameRuns(settings.verify.check, scratch.Folder(), version);
            !wrong.empty()) {
            std::fprintf(stderr, "floeward-server: %s\n", wrong.c_str());
            return 1;
        }
        RankingServer server(settings);
        std::fprintf(stderr, "floeward-server: listening on %s, runs in %s, checked by %s (%s, play version %d)\n",
                     server.Endpoint().c_str(), DatabaseForLog(settings.database).c_str(),
                     settings.verify.check.game.c_str(), version.c_str(), server.PlayVersion());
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
