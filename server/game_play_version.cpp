/*
 * Asks the game for its play version by running it as a child with stdout and stderr on one pipe,
 * then parses the answer strictly. GamePlayVersion starts the child and owns the pipe's read end,
 * which it closes whether OutputOf returns or throws. OutputOf collects the text, reaps the child
 * and returns only for exit code 0.
 */
#include "server/game_play_version.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <stdexcept>
#include <string>

#include "replay/replay.h"

namespace {

// What the game writes (stdout and stderr) until it exits, or the deadline passes and it is killed; its answer
// only if it exits 0.
std::string OutputOf(const std::string& game, pid_t child, int output) {
    std::string text;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(GamePlayVersionSeconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{output, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        char chunk[256];
        // Reading goes on after `text` has its fill, so that a talkative game does not block on a
        // full pipe.
        const ssize_t got = read(output, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        // A number and a newline, or one line saying why not: anything past that is not read.
        if (text.size() < 256) text.append(chunk, static_cast<size_t>(got));
    }
    if (timedOut) kill(child, SIGKILL);
    // Reaped before any throw below, so that a failed game leaves no zombie in the server.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) throw std::runtime_error("the game " + game + " did not say its play version in time");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string said = PrintableText(text.substr(0, text.find('\n')));
        throw std::runtime_error("the game " + game + " does not say its play version (--play-version)" +
                                 (said.empty() ? "" : ": " + said));
    }
    return text;
}

}  // namespace

int GamePlayVersion(const GameCheckSettings& settings) {
    int ends[2];
    // Close-on-exec keeps both ends out of the game; the copies made by adddup2 stay open there as
    // its stdout and stderr.
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the game's play version");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string game = settings.game;
    std::string option = "--play-version";
    std::string locale = "LC_ALL=C.UTF-8";
    char* argv[] = {game.data(), option.data(), nullptr};
    char* envp[] = {locale.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, game.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before reading: while it is open, the pipe never reports
    // end of file.
    close(ends[1]);
    // No child exists here, so there is nothing to wait for and only the read end is left to
    // close.
    if (spawned != 0) {
        close(ends[0]);
        throw std::runtime_error("cannot run the game " + game);
    }
    std::string text;
    try {
        text = OutputOf(game, child, ends[0]);
    } catch (...) {
        close(ends[0]);
        throw;
    }
    close(ends[0]);
    int version = 0;
    // The number must start the text and be followed by exactly one newline: "12\n" gives 12,
    // while "12", " 12\n" and "12 x\n" are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (error != std::errc() || version < ReplayUnversionedPlay || std::string_view(end) != "\n") {
        throw std::runtime_error("the game " + game + " gives no play version: '" + PrintableText(text) + "'");
    }
    return version;
}
