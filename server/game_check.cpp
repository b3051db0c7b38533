#include "server/game_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
// The game's line for game files it cannot find (with or without a replay to play), and the start of its line
// for a replay it cannot play.
constexpr std::string_view NoGameFiles = "cannot find the game files";
constexpr std::string_view CannotPlay = "cannot play ";
// What the C++ runtime prints when an allocation past the address-space limit ends the game.
constexpr std::string_view AllocationFailed = "std::bad_alloc";
// The shell's code for a program that could not be executed; the child uses it too.
constexpr int CannotExecute = 127;

// A fresh private folder below `parent`, removed with everything in it at the end of the scope.
struct Scratch {
    fs::path folder;
    std::string error;  // why there is none
    explicit Scratch(const std::string& parent) {
        std::string pattern = (fs::path(parent) / "check-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            folder = pattern;
        } else {
            error = "no scratch folder in " + parent + ": " + std::strerror(errno);
        }
    }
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
    if (chdir(folder) != 0) _exit(CannotExecute);
    execve(argv[0], argv, envp);
    _exit(CannotExecute);
}

// How the game ran in its child.
struct ChildEnd {
    std::string failure;  // why it could not be started ("" when it ran)
    bool timedOut = false;
    int status = 0;         // as waitpid gives it
    double cpuSeconds = 0;  // user and system time it used
    std::string output;     // stdout and stderr together, the first MostOutputBytes
};

// Runs the game with `arguments` (its path first) in `folder`, which is also its HOME.
ChildEnd RunGame(const GameCheckSettings& settings, std::vector<std::string> arguments, const std::string& home) {
    std::vector<std::string> environment = {
        "HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
        "XDG_CACHE_HOME=" + home + "/cache", "XDG_STATE_HOME=" + home + "/state", "SDL_VIDEODRIVER=dummy",
        "SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8"};
    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    ChildEnd end;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        end.failure = std::string("no pipe: ") + std::strerror(errno);
        return end;
    }
    const pid_t child = fork();
    if (child < 0) {
        end.failure = std::string("cannot start the game: ") + std::strerror(errno);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return end;
    }
    if (child == 0) RunChild(settings, pipeEnds[1], home.c_str(), argv.data(), envp.data());
    close(pipeEnds[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.wallSeconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            end.timedOut = true;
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
        if (end.output.size() < MostOutputBytes) end.output.append(chunk, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (end.timedOut) kill(child, SIGKILL);
    rusage usage{};
    while (wait4(child, &end.status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    end.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return end;
}

// How a child that told nothing about the run ended, for the server's output.
std::string DescribeEnd(const ChildEnd& end, const std::string& lastLine) {
    std::string what;
    if (!end.failure.empty()) {
        what = end.failure;
    } else if (end.timedOut) {
        what = "cut off by the wall clock";
    } else if (WIFSIGNALED(end.status)) {
        const char* name = sigabbrev_np(WTERMSIG(end.status));
        what = "ended by signal " + (name ? "SIG" + std::string(name) : std::to_string(WTERMSIG(end.status)));
    } else if (WEXITSTATUS(end.status) == CannotExecute && lastLine.empty()) {
        what = "could not be started";
    } else {
        what = "ended with exit code " + std::to_string(WEXITSTATUS(end.status));
    }
    return lastLine.empty() ? what : what + " (its last line: " + lastLine + ")";
}

GameCheckOutcome NotChecked(std::string why, std::string lastLine) {
    return {GameCheckResult::NotChecked, std::move(why), {}, std::move(lastLine)};
}

// "does not reproduce: it parts from its recorded game at frame N", the frame from the game's "diverges at frame
// N: ..." line; the rest of that line may quote the file (its version string).
std::string DivergenceReason(std::string_view line) {
    constexpr std::string_view Marker = "diverges at frame ";
    const size_t at = line.find(Marker);
    uint32_t frame = 0;
    if (at != std::string_view::npos) {
        const char* digits = line.data() + at + Marker.size();
        std::from_chars(digits, line.data() + line.size(), frame);
    }
    return frame == 0 ? "does not reproduce"
                      : "does not reproduce: it parts from its recorded game at frame " + std::to_string(frame);
}

// What the child's end says about the run. `lastLine` has the game's "cannot play FILE: " taken off.
GameCheckOutcome ReadCheck(const GameCheckSettings& settings, const ChildEnd& end, std::string lastLine) {
    const std::string cpuLimit = "over its CPU time limit (" + std::to_string(settings.cpuSeconds) + " s)";
    const std::string memoryLimit = "over its memory limit (" + std::to_string(settings.addressSpaceMiB) + " MiB)";
    const bool memoryLimited = settings.addressSpaceMiB > 0;
    if (!end.failure.empty() || end.timedOut) return NotChecked(DescribeEnd(end, lastLine), lastLine);
    if (WIFSIGNALED(end.status)) {
        const int signal = WTERMSIG(end.status);
        // The kernel ends a process at its CPU limit with SIGXCPU or SIGKILL; only the time used tells that
        // SIGKILL from another (the out-of-memory killer, an operator).
        if ((signal == SIGXCPU || signal == SIGKILL) && end.cpuSeconds + 0.5 >= settings.cpuSeconds) {
            return {GameCheckResult::OverLimit, cpuLimit, {}, lastLine};
        }
        if (signal == SIGABRT && memoryLimited && end.output.find(AllocationFailed) != std::string::npos) {
            return {GameCheckResult::OverLimit, memoryLimit, {}, lastLine};
        }
        return NotChecked(DescribeEnd(end, lastLine), lastLine);
    }
    GameCheckOutcome outcome{GameCheckResult::NotChecked, "", ClearFrames(end.output), lastLine};
    switch (WEXITSTATUS(end.status)) {
    case ReplayReproduces: outcome.result = GameCheckResult::Reproduces; return outcome;
    case ReplayDiverges:
        outcome.result = GameCheckResult::Diverges;
        outcome.reason = DivergenceReason(lastLine);
        return outcome;
    case ReplayUnusable:
        if (lastLine.starts_with("recorded with play version")) {
            return {GameCheckResult::Unusable, "another play version than this server's game plays", {}, lastLine};
        }
        if (lastLine.starts_with("recorded on other data files")) {
            return {GameCheckResult::Unusable, "recorded on other game data than this server's", {}, lastLine};
        }
        if (lastLine.starts_with("replay format")) {
            return {GameCheckResult::Unusable, "another replay format than this server's game reads", {}, lastLine};
        }
        if (lastLine == "out of memory" && memoryLimited) {
            return {GameCheckResult::OverLimit, memoryLimit, {}, lastLine};
        }
        // Its files missing, a game that could not start, a file the server's own reader took but the game
        // did not: nothing the run did.
        if (lastLine.find(NoGameFiles) != std::string::npos) {
            return NotChecked("the game cannot find its files: " + lastLine, lastLine);
        }
        return NotChecked("the game could not play it: " + lastLine, lastLine);
    default: return NotChecked(DescribeEnd(end, lastLine), lastLine);
    }
}

std::string FoundOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const fs::path candidate = fs::path(folders.substr(0, colon)) / name;
        if (candidate.is_absolute() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
    }
    return name;
}

}  // namespace

GameCheckOutcome CheckReplayInGame(const GameCheckSettings& settings, const std::string& bytes,
                                   const std::string& scratchParent) {
    const Scratch scratch(scratchParent);
    if (scratch.folder.empty()) return NotChecked(scratch.error, "");
    const fs::path replayPath = scratch.folder / "run.flr";
    {
        std::ofstream file(replayPath, std::ios::binary);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) return NotChecked("cannot write the replay into " + scratch.folder.string(), "");
    }
    std::vector<std::string> arguments = {settings.game, "--replay", replayPath.string(), "--check"};
    if (!settings.gameData.empty()) {
        arguments.push_back("--data-dir");
        arguments.push_back(settings.gameData);
    }
    if (settings.anyPlayVersion) arguments.push_back("--any-play-version");
    const ChildEnd end = RunGame(settings, std::move(arguments), scratch.folder.string());
    // The game names the file it could not play: the scratch path says nothing to the player.
    const std::string lastLine = LastLine(end.output);
    return ReadCheck(settings, end, std::string(CannotPlayReason(lastLine, replayPath.string())));
}

void MakeGamePathsAbsolute(GameCheckSettings& settings) {
    std::error_code error;
    if (settings.game.find('/') == std::string::npos) {
        settings.game = FoundOnPath(settings.game);
    } else if (const fs::path absolute = fs::absolute(settings.game, error); !error) {
        settings.game = absolute.lexically_normal().string();
    }
    if (settings.gameData.empty()) return;
    if (const fs::path absolute = fs::absolute(settings.gameData, error); !error) {
        settings.gameData = absolute.lexically_normal().string();
    }
}

std::string CheckTheGameRuns(const GameCheckSettings& settings, const std::string& scratchParent,
                             std::string& version) {
    const Scratch scratch(scratchParent);
    if (scratch.folder.empty()) return scratch.error + " (TMPDIR)";
    if (settings.game.find('/') == std::string::npos) {
        return "cannot find the game " + settings.game + " on PATH (--game PATH)";
    }
    if (access(settings.game.c_str(), X_OK) != 0) {
        return "cannot run the game " + settings.game + ": " + std::strerror(errno) + " (--game PATH)";
    }
    const ChildEnd versionEnd = RunGame(settings, {settings.game, "--version"}, scratch.folder.string());
    const std::string versionLine = LastLine(versionEnd.output);
    if (!versionEnd.failure.empty() || versionEnd.timedOut || !WIFEXITED(versionEnd.status) ||
        WEXITSTATUS(versionEnd.status) != 0 || !versionLine.starts_with("floeward ")) {
        return "the game " + settings.game + " does not run: --version " + DescribeEnd(versionEnd, versionLine) +
               " (--game PATH)";
    }
    version = versionLine;
    // A replay that is not there: a game that finds its files gets as far as saying it cannot play it.
    std::vector<std::string> probe = {settings.game, "--replay", (scratch.folder / "absent.flr").string(),
                                      "--check"};
    if (!settings.gameData.empty()) {
        probe.push_back("--data-dir");
        probe.push_back(settings.gameData);
    }
    const ChildEnd probeEnd = RunGame(settings, std::move(probe), scratch.folder.string());
    const std::string probeLine = LastLine(probeEnd.output);
    if (probeLine.find(NoGameFiles) != std::string::npos) {
        return "the game " + settings.game + " " + probeLine.substr(probeLine.find(NoGameFiles)) +
               (settings.gameData.empty() ? " (give their folder with --game-data DIR)" : " (--game-data DIR)");
    }
    if (!WIFEXITED(probeEnd.status) || WEXITSTATUS(probeEnd.status) != ReplayUnusable ||
        probeLine.find(CannotPlay) == std::string::npos) {
        return "the game " + settings.game + " does not check replays: " + DescribeEnd(probeEnd, probeLine);
    }
    return "";
}
