#pragma once
// Recording and playing back games while they run. A game is everything a GameScene hosts from "Start" on the
// title until it hands over to a title again, or the window closes. Each is a game watcher
// (scene_services/game_watchers.h; recording_watcher.cpp, playing_watcher.cpp): the host says when a game begins
// and ends; everything else happens after the input snapshot, once a frame: a recorded game keeps the input the
// snapshot read, a played one puts the replay's input in its place, and both digest the play state the frame
// before left (each scene's Digest, game_follower.h), so that a replay that does not reproduce its game says
// where it parted. While a replay is played or watched, the game it plays in is not recorded.

#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay.h"

// While on, every game that begins is recorded and saved into the per-user "replays" folder when it ends. The
// program turns it on for the game itself; tests and tools that host games without it record nothing.
void RecordGames(bool on);

// The digests of the data files that shape play (PlayDataFiles).
std::vector<ReplayDataFile> PlayDataDigests();
// "" when the replay was recorded on the data files there are now; otherwise a clause naming one that differs.
std::string DataFilesDiffer(const Replay& replay);

// An outcome in one line: "game over after 1172 frames (19.53 s), lives 0, form 0".
// A practice's says so: "practice: lost after 600 frames (10.00 s), lives 0, form 0".
std::string ReplayOutcomeText(const ReplayOutcome& outcome, bool practice);

// How a played-back replay went.
struct PlaybackReport {
    bool reproduced = false;
    bool stopped = false;     // stopped by Escape before its end
    uint32_t framesPlayed = 0;
    std::string lastLine;     // the outcome, or where and how it diverged
};

// The next game that begins plays `replay` instead of reading input. With `stopAtDivergence` it stops at the
// first frame that differs (a check); otherwise it plays on to its end and reports the first divergence then.
// Each stage it clears is printed to stdout as "stage N: T s, cleared at frame F".
void StartPlayback(Replay&& replay, bool stopAtDivergence);
// Watching a replay inside the running game (replay_viewer.h): the next game that begins plays `replay`, but
// only when the viewer has it take a frame; the real input is never the game's. Ended by FinishPlayback.
void StartWatching(Replay&& replay);
// Puts the recorded input of the watched game's next frame, and the recording's bindings, in place of the real
// input and the player's bindings, for the game's update (and its draw) to read; false, with nothing to play,
// when the run has no more frames. LeaveWatchedFrame puts the real ones back, as it must after every call.
bool TakeWatchedFrame();
void LeaveWatchedFrame();
struct WatchedRun {
    uint32_t frame = 0;   // frames the game has taken
    uint32_t frames = 0;  // frames the replay holds
    bool over = false;    // the game has ended
    bool diverged = false;
};
WatchedRun WatchingNow();

// The replay being played stops at the next frame's input, as Escape stops a watched one (reported as stopped).
void StopPlayback();
// Ends the playback and reports it.
PlaybackReport FinishPlayback();
