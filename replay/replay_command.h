#pragma once
// What the replay commands answer the programs that run them (the server's check, the menus' video export):
// their exit codes, and the progress lines of a video being written; and the program that writes videos.

// The exit codes of floeward --replay FILE [--check] and of the video export are the check's
// (ReplayReproduces, ReplayDiverges, ReplayUnusable): a video is still written when the replay diverges.
#include "scene_services/server_protocol.h"

// The first word of the lines --progress prints: "progress DONE TOTAL".
constexpr const char* VideoProgressWord = "progress";

// The video writer, a program of its own so that the game maps none of the encoders' libraries: it takes the
// game's own command line (--replay FILE --video OUT, with --scale, --progress, --data-dir, --lang), and
// `floeward --replay FILE --video OUT` runs it in the game's place. It stands beside the game (GameProgramPath,
// os/paths.h).
constexpr const char* VideoProgramName = "floeward-video";
