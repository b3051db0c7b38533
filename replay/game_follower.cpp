/*
 * Follows one game frame by frame, turning what its current screen reports into a digest and an
 * outcome. BeginFrames fixes the starting point, FrameDone then observes the child scene after
 * each frame and hands out checkpoints, and EndFrames settles the ending. All of it works on
 * game_, which the derived watchers also change: they set the host and advance the frame number.
 */
#include "replay/game_follower.h"

#include <cstring>

#include "kit/kit.h"
#include "scene_services/scenes.h"
#include "units/state_digest.h"

void GameFollower::ScreenLeaves(const Scenes* host) {
    // Before BeginFrames there is no starting draw count, so nothing is observed. The digest is
    // dropped here; what counts is what Observe stores in game_.
    if (Following(host) && game_.begun) Observe(host->childScene);
}

// Counted from the game's start, so draws made before it do not change the digests.
uint64_t GameFollower::DrawsSoFar() const { return RndDrawCount() - game_.drawsAtStart; }

void GameFollower::BeginFrames() {
    game_.begun = true;
    game_.drawsAtStart = RndDrawCount();
    for (int key = 0; key < KeyboardStateSize; ++key) game_.keysDown[key] = KeyPrev[key] & KeyDownBit;
    game_.pad = static_cast<uint32_t>(PadPrev);
}

// The action scene is seen after every frame and once more as it leaves (the frame that loses the last life or
// passes to the results hands over at once).
uint64_t GameFollower::Observe(const Scenes* screen) {
    StateDigest state;
    state.Add(DrawsSoFar());
    GameProgress progress;
    if (screen != nullptr) {
        screen->Digest(state);
        screen->ReportProgress(progress);
    }
    switch (progress.screen) {
    case GameProgress::Screen::Play:
        game_.lastPlayDigest = state.Value();
        game_.seen.lives = progress.lives;
        game_.seen.form = progress.form;
        // The scene may report the stage as cleared for several frames; only the change from not
        // cleared adds an entry. It is added before StageCleared is called because the playback
        // takes the last entry's index as the one to compare.
        if (progress.stageCleared && !game_.stageWasCleared) {
            const ReplayClearedStage cleared{progress.stage, progress.stageFrames};
            game_.seen.cleared.push_back(cleared);
            StageCleared(cleared);
        }
        game_.stageWasCleared = progress.stageCleared;
        break;
    case GameProgress::Screen::GameOver:
        game_.seen.ending = ReplayEnding::GameOver;
        break;
    case GameProgress::Screen::Results:
        game_.seen.ending = ReplayEnding::AllCleared;
        game_.resultSeen = true;
        game_.resultTotal = progress.totalFrames;
        game_.resultCharacter = progress.characterValue;
        break;
    case GameProgress::Screen::Ranking:
        std::memcpy(game_.rankLetters, progress.rankLetters, sizeof game_.rankLetters);
        break;
    case GameProgress::Screen::PracticeMenu:
        // A practice's one stage cleared is all its stages cleared; its last life lost, its game over.
        if (progress.practiceEnd == PracticeEnd::Cleared) game_.seen.ending = ReplayEnding::AllCleared;
        if (progress.practiceEnd == PracticeEnd::Lost) game_.seen.ending = ReplayEnding::GameOver;
        break;
    case GameProgress::Screen::Other:
        break;
    }
    return state.Value();
}

void GameFollower::FrameDone() {
    const uint64_t digest = Observe(game_.host != nullptr ? game_.host->childScene : nullptr);
    if (game_.frame % ReplayCheckpointFrames != 0) return;
    // Indexes start at 0: frame 2 * ReplayCheckpointFrames gives index 1.
    Checkpoint(game_.frame / ReplayCheckpointFrames - 1, static_cast<uint32_t>(digest));
}

void GameFollower::EndFrames(bool inPlay) {
    game_.ended = true;
    if (!inPlay) {
        game_.seen.ending = ReplayEnding::Closed;
    } else if (game_.seen.ending == ReplayEnding::Closed) {
        game_.seen.ending = ReplayEnding::Escape;
    }
}

ReplayOutcome GameFollower::SeenOutcome() const {
    // Filled in on a copy, so the outcome can be asked for mid-game without disturbing what is
    // being followed.
    ReplayOutcome outcome = game_.seen;
    outcome.frameCount = game_.frame;
    StateDigest end;
    end.Add(game_.lastPlayDigest);
    end.Add(DrawsSoFar());
    outcome.endDigest = end.Value();
    return outcome;
}
