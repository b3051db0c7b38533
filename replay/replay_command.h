#pragma once
// What the replay commands answer the programs that run them (the server's check, the menus' video export):
// their exit codes, and the progress lines of a video being written.

// floeward --replay FILE [--check] and the video export: the replay reproduces its game (or was stopped with
// Escape while watched; a video is written), it diverges (a video is still written, showing the game as it plays
// now), or it cannot be played or written at all (one line on stderr says why).
constexpr int ReplayReproduces = 0;
constexpr int ReplayDiverges = 1;
constexpr int ReplayUnusable = 2;

// The first word of the lines --progress prints: "progress DONE TOTAL".
constexpr const char* VideoProgressWord = "progress";
