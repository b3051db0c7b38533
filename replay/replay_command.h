#pragma once
// What the replay commands answer the programs that run them (the server's check, the menus' video export):
// their exit codes, and the progress lines of a video being written; and the program that writes videos.

// floeward --replay FILE [--check] and the video export: the replay reproduces its game (or was stopped with
// Escape while watched; a video is written), it diverges (a video is still written, showing the game as it plays
// now), or it cannot be played or written at all (one line on stderr says why).
constexpr int ReplayReproduces = 0;
constexpr int ReplayDiverges = 1;
constexpr int ReplayUnusable = 2;

// The first word of the lines --progress prints: "progress DONE TOTAL".
constexpr const char* VideoProgressWord = "progress";

// The video writer, a program of its own so that the game maps none of the encoders' libraries: it takes the
// game's own command line (--replay FILE --video OUT, with --scale, --progress, --data-dir, --lang), and
// `floeward --replay FILE --video OUT` runs it in the game's place. It stands beside the game (GameProgramPath,
// os/paths.h).
constexpr const char* VideoProgramName = "floeward-video";
