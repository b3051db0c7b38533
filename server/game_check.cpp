#include "server/game_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "replay/replay.h"
#include "scene_services/server_protocol.h"

namespace fs = std::filesystem;

namespace {

// The output kept from the child: a check prints a few lines; anything past this is dropped, not buffered.
constexpr size_t MostOutputBytes = 64 * 1024;

struct Scratch {
    fs::path folder;
    ~Scratch() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

std::string LastLine(std::string_view output) {
    const size_t end = output.find_last_not_of("\r\n");
    if (end == std::string_view::npos) return "";
    const size_t newline = output.rfind('\n', end);
    const size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    return PrintableText(output.substr(start, end + 1 - start));
}

// The frame of each stage-clear line, in the order printed.
std::vector<uint32_t> ClearFrames(std::string_view output) {
    std::vector<uint32_t> frames;
    for (size_t start = 0; start < output.size();) {
        const size_t newline = output.find('\n', start);
        const std::string_view line = output.substr(start, newline == std::string_view::npos ? newline : newline - start);
        start = newline == std::string_view::npos ? output.size() : newline + 1;
        if (const auto cleared = ParseStageClearLine(line)) frames.push_back(cleared->clearedAtFrame);
    }
    return frames;
}

// Only async-signal-safe calls between fork and exec: the server has other threads.
[[noreturn]] void RunChild(const GameCheckSettings& settings, int output, const char* folder, char* const argv[],
                           char* const envp[]) {
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    const auto limit = [](int resource, rlim_t value) {
        const rlimit bounds{value, value};
        setrlimit(resource, &bounds);
    };
    limit(RLIMIT_CPU, static_cast<rlim_t>(settings.cpuSeconds));
    if (settings.addressSpaceMiB > 0) limit(RLIMIT_AS, static_cast<rlim_t>(settings.addressSpaceMiB) << 20);
    limit(RLIMIT_FSIZE, static_cast<rlim_t>(settings.fileSizeMiB) << 20);
    limit(RLIMIT_CORE, 0);
    if (chdir(folder) != 0) _exit(127);
    execve(argv[0], argv, envp);
    _exit(127);
}

}  // namespace

GameCheckOutcome CheckReplayInGame(const GameCheckSettings& settings, const std::string& bytes,
                                   const std::string& scratchParent) {
    Scratch scratch;
    std::string pattern = (fs::path(scratchParent) / "check-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {GameCheckResult::Failed, "no scratch folder", {}};
    scratch.folder = pattern;
    const fs::path replayPath = scratch.folder / "run.flr";
    {
        std::ofstream file(replayPath, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) return {GameCheckResult::Failed, "cannot write the replay", {}};
    }

    std::vector<std::string> arguments = {settings.game, "--replay", replayPath.string(), "--check"};
    if (!settings.gameData.empty()) {
        arguments.push_back("--data-dir");
        arguments.push_back(settings.gameData);
    }
    if (settings.anyPlayVersion) arguments.push_back("--any-play-version");
    const std::string home = scratch.folder.string();
    std::vector<std::string> environment = {
        "HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_CACHE_HOME=" + home + "/cache", "XDG_STATE_HOME=" + home + "/state", "SDL_VIDEODRIVER=dummy",
        "SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8"};
    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {GameCheckResult::Failed, "no pipe", {}};
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {GameCheckResult::Failed, "cannot start the game", {}};
    }
    if (child == 0) RunChild(settings, pipeEnds[1], home.c_str(), argv.data(), envp.data());
    close(pipeEnds[1]);

    std::string output;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.wallSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (output.size() < MostOutputBytes) output.append(chunk, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    GameCheckOutcome outcome;
    outcome.lastLine = LastLine(output);
    outcome.clearFrames = ClearFrames(output);
    if (timedOut || !WIFEXITED(status)) return {GameCheckResult::Failed, outcome.lastLine, {}};
    switch (WEXITSTATUS(status)) {
    case ReplayReproduces: outcome.result = GameCheckResult::Reproduces; break;
    case ReplayDiverges: outcome.result = GameCheckResult::Diverges; break;
    case ReplayUnusable: outcome.result = GameCheckResult::Unusable; break;
    default: outcome.result = GameCheckResult::Failed; break;
    }
    // The game names the file it could not play: the scratch path says nothing to the player.
    outcome.lastLine = std::string(CannotPlayReason(outcome.lastLine, replayPath.string()));
    return outcome;
}
