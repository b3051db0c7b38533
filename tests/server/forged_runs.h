#pragma once
// The committed replays (tests/replays/), and runs forged or broken from them: what a cheat, or a damaged upload,
// sends the world ranking. Every forged run that is still a sound file has its checksum made again, so that only
// the re-play can tell it from a real game.

#include <string>
#include <vector>

struct ForgedRun {
    std::string what;  // what was done to it, for a failure's message
    std::string bytes;
    // The real whole game ("full") copied with a change where play never reads: it re-plays as the real game
    // does, so it is verified, but as the same game as the real one it is never ranked beside it.
    bool copiesTheGame = false;
};

// The bytes of tests/replays/NAME.flr.
std::string CommittedReplay(const std::string& name);
// A replay of the same name recorded under play version 1, whose game today's rules play otherwise
// (tests/fixtures/play_version_1/NAME.flr: "full" and "gameover").
std::string PlayVersion1Replay(const std::string& name);

// `count` runs that play as the committed `name` does, each its own bytes: the game's version they name (which
// only a diverging check reports) differs.
std::vector<std::string> RunsLike(const std::string& name, int count);

// Games the scripted player (tools/autoplay.cpp) records, as a process of its own with its files in `folder`: a
// whole game as it plays it with `seed` (it may lose before the end), and a copy of the game `source` with the
// left arrow flipped for one frame at `frame` and its play state recorded anew, as a cheat re-forges a ranked
// run. "" when it recorded nothing.
std::string ScriptedGame(const std::string& folder, unsigned seed);
std::string ReforgedCopy(const std::string& folder, const std::string& source, unsigned frame);

// Made afresh on each call, the same each time: times claimed shorter, inputs changed, other data files, other
// format versions, files cut and oversized, random bytes, practices and lost games claimed whole, other endings,
// other random states, copies of the real game changed where play never reads. None of them equals another or a
// committed replay.
std::vector<ForgedRun> ForgedRuns();
