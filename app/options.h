#pragma once
// The command line: one parser, one usage text. Every option the game takes is a row of the table in
// options.cpp; main hands the parsed options to RunApp.

#include <cstdint>
#include <cstdio>
#include <string>

// How the window opens: as the player left it last time, or as the command line says.
enum class StartMode { Remembered, Fullscreen, Windowed };

// The range --scale accepts.
constexpr double MinWindowScale = 0.25;
constexpr double MaxWindowScale = 8.0;

struct Options {
    // --data-dir DIR: the game files' folder; empty lets FindGameFiles look for it.
    std::string dataDir;
    // --lang ja|en: the language of the game's texts; empty leaves it to the player's setting and the desktop.
    std::string language;
    // --replay FILE: play this replay instead of the game; empty plays the game.
    std::string replayFile;
    // --check: play the replay with no window and no sound, as fast as it goes, and compare it with its
    // recorded outcome. Needs --replay.
    bool check = false;
    // --any-play-version: with --check, play a replay recorded by another play version by this game's rules
    // instead of refusing it: the world ranking re-checks its older runs so.
    bool anyPlayVersion = false;
    // --video OUT: with --replay, write the replay's run to the video file OUT (.webm or .mp4) instead of playing
    // it; --scale S sizes its frames.
    std::string videoFile;
    // --progress: with --video, a line "progress DONE TOTAL" on stdout every half second of video and at its
    // end, for the game's own menus that follow an export.
    bool progress = false;
    // The random generator's seed; main takes it from the clock, so every game differs.
    uint32_t seed = 0;
    // --scale S: the window's client area is S times the game's frame; 0 fits the window to the display.
    double scale = 0.0;
    // --ranking-server URL: the world ranking's server, for this run and kept in "ranking.txt" for the runs
    // after it; it does not turn the world ranking on. Empty leaves the file's.
    std::string rankingServer;
    // --fullscreen, --window.
    StartMode startMode = StartMode::Remembered;
};

// What ParseOptions leaves to main: run the game, or end at once with this exit code.
constexpr int RunTheGame = -1;
constexpr int ExitAfterHelp = 0;
constexpr int ExitBadUsage = 2;

// Reads argv[1..argc-1] into `options`. --help prints the usage to `out` and gives ExitAfterHelp; --version
// prints "floeward <version>" and --play-version the play version (PlayVersion) alone to `out`, and each gives
// ExitAfterHelp; an unknown option, a missing or bad value or a stray word, --check or --video without --replay,
// the two together, --progress without --video, --any-play-version without --check, prints one line saying so
// and the usage to `err` and gives ExitBadUsage, a missing or bad value with a line between them saying what the
// option takes. Otherwise RunTheGame.
// "--name=value" and "--name value" are both accepted.
int ParseOptions(int argc, const char* const* argv, Options& options, FILE* out, FILE* err);
