/*
 * Turns the command line into ServerSettings, one option and its separate value at a time. Values
 * are written into the settings as they are parsed, so after an error the settings may be partly
 * changed and the caller has to end with the returned code. The defaults that depend on the
 * machine (database, game, scratch folder) are worked out after the loop, and only for what is
 * still empty, so a given option spares the search for its default.
 */
#include "server/server_options.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "scene_services/server_address.h"
#include "server/store_open.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Usage =
    "usage: floeward-server [--listen HOST:PORT] [--db sqlite:PATH|postgresql://...] [--workers N]\n"
    "                       [--game PATH] [--game-data DIR] [--posts-per-minute N] [--address-header NAME]\n"
    "                       [--check-seconds N] [--check-memory MIB] [--claim-margin N] [--pending-runs N]\n"
    "                       [--check-budget SECONDS] [--public-url URL]\n";

// Takes the whole text or nothing: from_chars stops at the first character that does not belong to
// the number, so "12x" leaves end short of the text and is refused, as are an empty text, an
// overflow and a number outside least to most. value is written only on success, so a refused text
// leaves the setting as it was.
bool ParseCount(std::string_view text, int least, int most, int& value) {
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < least || parsed > most) return false;
    value = parsed;
    return true;
}

// HOST:PORT, an IPv6 host in brackets as a URL writes it ([::1]:8470) or bare (::1:8470: the last colon is the
// port's).
bool ParseListen(std::string_view value, ServerSettings& settings) {
    const size_t colon = value.rfind(':');
    // An empty host is refused here, which also keeps front() and back() below off an empty view.
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = value.substr(0, colon);
    if (host.front() == '[' || host.back() == ']') {
        // Brackets must come as a pair around at least one character: "[::1]" gives "::1", while
        // "[]" and "[::1" are refused.
        if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    // The port goes first, so that a bad one leaves both the host and the port as they were.
    if (!ParseCount(value.substr(colon + 1), 0, 65535, settings.port)) return false;
    settings.host = host;
    return true;
}

// A variable that is set but empty counts as unset; with no HOME either, the folder is relative to
// the current one.
std::string StateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return state;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state";
}

// The game installed beside the server, else the one on PATH.
std::string DefaultGame() {
    std::error_code error;
    // The link names the running program itself, however it was started. When it cannot be read,
    // error is set and the search goes on to PATH.
    const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "floeward";
    if (!error && access(beside.c_str(), X_OK) == 0) return beside.string();
    if (const char* path = std::getenv("PATH")) {
        std::string_view folders = path;
        while (!folders.empty()) {
            const size_t colon = folders.find(':');
            // For the last folder colon is npos, and substr then takes all that is left. An empty
            // entry between two colons gives plain "floeward", looked for in the current folder.
            const fs::path candidate = fs::path(folders.substr(0, colon)) / "floeward";
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
            folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
        }
    }
    return "floeward";
}

}  // namespace

int ParseServerOptions(int argc, char** argv, ServerSettings& settings, FILE* out, FILE* err) {
    std::string database;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help") {
            std::fputs(Usage, out);
            return 0;
        }
        // Each option from here on takes a value, so the last word of the line is refused here
        // even when it is no known option.
        if (i + 1 >= argc) {
            std::fprintf(err, "floeward-server: %s needs a value\n%s", argv[i], Usage);
            return 2;
        }
        // This moves i on to the value, which is why the messages below find the option at argv[i
        // - 1].
        const std::string_view value = argv[++i];
        bool good = true;
        if (option == "--listen") {
            good = ParseListen(value, settings);
        } else if (option == "--db") {
            good = IsDatabaseName(value);
            if (good) database = value;
        } else if (option == "--workers") {
            good = ParseCount(value, 1, 64, settings.verify.workers);
        } else if (option == "--game") {
            settings.verify.check.game = value;
        } else if (option == "--game-data") {
            settings.verify.check.gameData = value;
        } else if (option == "--posts-per-minute") {
            good = ParseCount(value, 1, 100000, settings.postsPerMinute);
        } else if (option == "--address-header") {
            settings.routes.addressHeader = value;
        } else if (option == "--public-url") {
            settings.routes.serverAddress = CanonicalServerAddress(std::string(value));
            const std::string& address = settings.routes.serverAddress;
            good = address.starts_with("http://") || address.starts_with("https://");
        } else if (option == "--check-seconds") {
            good = ParseCount(value, 1, 3600, settings.verify.check.cpuSeconds);
            // Whole seconds, rounded down: 120 of CPU time give 360 / 2 = 180 of wall clock, and 5
            // give 15 / 2 = 7.
            settings.verify.check.wallSeconds = settings.verify.check.cpuSeconds * 3 / 2;
        } else if (option == "--check-memory") {
            int mebibytes = 0;
            good = ParseCount(value, 0, 1 << 20, mebibytes);
            settings.verify.check.addressSpaceMiB = mebibytes;
        } else if (option == "--claim-margin") {
            good = ParseCount(value, 1, 3600, settings.verify.claimMarginSeconds);
        } else if (option == "--pending-runs") {
            good = ParseCount(value, 1, 1000000, settings.routes.senderLimits.pendingRuns);
        } else if (option == "--check-budget") {
            good = ParseCount(value, 1, 1000000, settings.routes.senderLimits.checkSecondsPerHour);
        } else {
            std::fprintf(err, "floeward-server: unknown option %s\n%s", argv[i - 1], Usage);
            return 2;
        }
        if (!good) {
            std::fprintf(err, "floeward-server: %s does not take \"%s\"\n%s", argv[i - 1], argv[i], Usage);
            return 2;
        }
    }
    if (database.empty()) {
        const fs::path folder = fs::path(StateFolder()) / "floeward-server";
        std::error_code error;
        fs::create_directories(folder, error);
        database = "sqlite:" + (folder / "runs.sqlite").string();
    }
    settings.database = database;
    if (settings.verify.check.game.empty()) settings.verify.check.game = DefaultGame();
    if (settings.verify.scratchFolder.empty()) settings.verify.scratchFolder = fs::temp_directory_path().string();
    return ServeRuns;
}
