#pragma once
// What the replays' two game watchers share (recording_watcher.cpp, playing_watcher.cpp): following one game
// from its first input snapshot to its end, digesting the play state each frame leaves, and gathering what its
// screens show of its progress into the outcome a replay holds. Each watcher says what a cleared stage and a
// checkpoint mean to it: the recording keeps them, the playback compares them with the replay's.

#include <cstddef>
#include <cstdint>

#include "scene_services/ranking_file.h"
#include "replay/replay.h"
#include "scene_services/game_watchers.h"
#include "scene_services/input.h"
#include "units/state_digest.h"

class Scenes;

class GameFollower : public GameWatcher {
public:
    // The host's child is about to hand over: its last state counts.
    void ScreenLeaves(const Scenes* host) override;

protected:
    // One game's frames as followed so far.
    struct FollowedGame {
        const Scenes* host = nullptr;  // the game's GameScene while it runs
        bool begun = false;            // the first snapshot has set the game's start
        bool ended = false;
        uint32_t frame = 0;            // frames taken so far
        uint64_t drawsAtStart = 0;
        ReplayOutcome seen;            // what the game has done so far
        bool stageWasCleared = false;
        uint64_t lastPlayDigest = FnvOffset;       // the play state at the last frame the action scene stood
        uint8_t keysDown[KeyboardStateSize] = {};  // the game's input as of its last frame
        uint32_t pad = 0;
        bool resultSeen = false;  // the results screen showed the game's total
        int resultTotal = 0;
        int resultCharacter = NoCharacter;
        char rankLetters[RankingNameLength] = {};
    };

    // The stage the action scene has just shown cleared, already added to game_.seen.
    virtual void StageCleared(const ReplayClearedStage& cleared) = 0;
    // The index-th checkpoint: the state digest of every ReplayCheckpointFrames-th frame, cut to 32 bits.
    virtual void Checkpoint(size_t index, uint32_t checkpoint) = 0;

    // The game hosted by `host` is the one followed, and it has not ended.
    bool Following(const Scenes* host) const { return host != nullptr && host == game_.host && !game_.ended; }
    // The game's start state is in place (the input of the frame before its first, chance): counting starts.
    void BeginFrames();
    // The frame just played: its state digested, its checkpoint given when one is due.
    void FrameDone();
    // The ending seen in play (game over, all cleared) stands when the game is left in play; otherwise it was
    // left with Escape. A window closed in the middle of any of it is a closed game.
    void EndFrames(bool inPlay);
    // The game's outcome as it stands; lastPlayDigest with the draws, so that the screens after play count too.
    ReplayOutcome SeenOutcome() const;

    FollowedGame game_;

private:
    uint64_t DrawsSoFar() const;
    // What a screen of the game shows of its progress; the play state's digest.
    uint64_t Observe(const Scenes* screen);
};

// A replay is being played or watched: the recording leaves the game it plays in alone.
bool PlaybackTakesGames();
