// The playback: a replay played in place of the input, the next game that begins being its game (replay_session.h's
// StartPlayback and StartWatching), each frame compared with the recording.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "kit/kit.h"
#include "replay/game_follower.h"
#include "replay/replay_session.h"
#include "scene_services/game_constants.h"
#include "scene_services/scenes.h"
#include "scene_services/server_protocol.h"

namespace {

class PlayingWatcher final : public GameFollower {
public:
    // Watching plays the replay as playing does, but inside the running game: the real input stays for the
    // viewer, which has the game take each recorded frame (TakeWatchedFrame) when it lets the game go on.
    void Start(Replay&& replay, bool stopAtDivergence, bool watching) {
        game_ = FollowedGame{};
        run_ = Run{};
        run_.active = true;
        run_.replay = std::move(replay);
        run_.stopAtDivergence = stopAtDivergence;
        run_.watching = watching;
    }

    bool Active() const { return run_.active; }

    void GameBegins(const Scenes* host, int, bool) override {
        if (run_.active && game_.host == nullptr) game_.host = host;
    }

    void GameEnds(const Scenes* host, bool inPlay) override {
        if (!Following(host) || !game_.begun) return;
        FrameDone();
        EndGame(inPlay);
    }

    // The snapshot's part (a watched game takes its frames from the viewer instead).
    bool InputTaken() override {
        if (!run_.active || run_.watching || game_.host == nullptr) return true;
        return TakeFrame();
    }

    bool TakeWatchedFrame() {
        if (!run_.active || !run_.watching || game_.host == nullptr) return false;
        std::swap(Input, run_.inputAside);
        run_.realInputAside = true;
        // As a snapshot would: the game's own input of the frame before becomes the previous one. Its first frame
        // takes the recording's bindings and the keys held as it began.
        ForgetFreshPresses();
        return TakeFrame();
    }

    void LeaveWatchedFrame() {
        if (!run_.realInputAside) return;
        std::swap(Input, run_.inputAside);
        run_.realInputAside = false;
    }

    WatchedRun Now() const {
        WatchedRun now;
        now.frame = game_.frame;
        now.frames = run_.replay.outcome.frameCount;
        now.over = game_.ended;
        now.diverged = run_.divergedAt != 0;
        return now;
    }

    void Stop() {
        if (run_.active) run_.stopped = true;
    }

    PlaybackReport Finish() {
        LeaveWatchedFrame();
        PlaybackReport report;
        report.framesPlayed = game_.frame;
        report.stopped = run_.stopped;
        if (run_.divergedAt != 0) {
            report.lastLine = "diverges at frame " + std::to_string(run_.divergedAt) + ": " + run_.divergence;
        } else if (run_.stopped || !game_.ended) {
            report.stopped = true;
            report.lastLine = "stopped at frame " + std::to_string(game_.frame) + " of " +
                              std::to_string(run_.replay.outcome.frameCount);
        } else {
            report.reproduced = true;
            report.lastLine = ReplayOutcomeText(run_.replay.outcome, run_.replay.practice) + ": reproduced";
        }
        game_ = FollowedGame{};
        run_ = Run{};
        return report;
    }

private:
    // One replay being played.
    struct Run {
        bool active = false;
        Replay replay;
        bool stopAtDivergence = false;
        bool watching = false;
        size_t nextEvent = 0;
        uint32_t divergedAt = 0;  // 0: not diverged
        std::string divergence;
        bool stopped = false;
        bool realEscapeDown = true;  // so that an Escape held when playback starts does not stop it
        bool realInputAside = false;
        // The watched game's input (its recorded keys and bindings) between its frames, the player's while the
        // game takes one.
        FrameInput inputAside;
    };

    void Diverge(uint32_t frame, const std::string& what) {
        if (run_.divergedAt != 0) return;
        run_.divergedAt = frame;
        run_.divergence = what;
    }

    // A watched game shows its stages on the screen; a played one prints them for the check's reader.
    void StageCleared(const ReplayClearedStage& cleared) override {
        if (!run_.watching) {
            std::printf("%s\n", StageClearLineText({cleared.stage, cleared.frames, game_.frame}).c_str());
            std::fflush(stdout);
        }
        const size_t index = game_.seen.cleared.size() - 1;
        const auto& recorded = run_.replay.outcome.cleared;
        if (index >= recorded.size() || recorded[index].stage != cleared.stage ||
            recorded[index].frames != cleared.frames) {
            Diverge(game_.frame, "stage " + std::to_string(cleared.stage) + " cleared otherwise than recorded");
        }
    }

    void Checkpoint(size_t index, uint32_t checkpoint) override {
        if (index < run_.replay.checkpoints.size() && run_.replay.checkpoints[index] == checkpoint) return;
        const uint32_t agreed = game_.frame - ReplayCheckpointFrames;
        Diverge(game_.frame, agreed == 0
                                 ? std::string("the play state differs from the start")
                                 : "the play state differs (it agreed at frame " + std::to_string(agreed) + ")");
    }

    // The first snapshot of the game: the state it starts from put in place from the replay.
    void BeginPlaying() {
        const Replay& replay = run_.replay;
        RndSetState(replay.random);
        std::copy(std::begin(replay.padBindings), std::end(replay.padBindings), std::begin(PadBindings));
        KeyBindings = replay.keyBindings;
        std::fill(std::begin(KeyPrev), std::end(KeyPrev), 0);
        for (int key : replay.keysDownAtStart) KeyPrev[key] = KeyDownBit;
        PadPrev = static_cast<int>(replay.padAtStart);
        BeginFrames();
    }

    void PlayInput() {
        if (!run_.watching) {
            const bool escapeDown = (KeyNow[VK_ESCAPE] & KeyDownBit) != 0;
            if (escapeDown && !run_.realEscapeDown) run_.stopped = true;
            run_.realEscapeDown = escapeDown;
        }
        const auto& input = run_.replay.input;
        while (run_.nextEvent < input.size() && input[run_.nextEvent].frame == game_.frame) {
            const ReplayInputEvent& event = input[run_.nextEvent++];
            if (event.key == ReplayPadEvent) {
                game_.pad = event.pad;
            } else {
                game_.keysDown[event.key] ^= KeyDownBit;
            }
        }
        std::copy(std::begin(game_.keysDown), std::end(game_.keysDown), std::begin(KeyNow));
        PadNow = static_cast<int>(game_.pad);
    }

    void CompareOutcome(const ReplayOutcome& played) {
        const ReplayOutcome& recorded = run_.replay.outcome;
        if (played.frameCount != recorded.frameCount) {
            Diverge(played.frameCount, "the game ended at frame " + std::to_string(played.frameCount) +
                                           ", the recording at frame " + std::to_string(recorded.frameCount));
        } else if (played.ending != recorded.ending || played.lives != recorded.lives ||
                   played.form != recorded.form || played.cleared.size() != recorded.cleared.size()) {
            Diverge(played.frameCount, "it ends " + ReplayOutcomeText(played, run_.replay.practice) + ", recorded " +
                                           ReplayOutcomeText(recorded, run_.replay.practice));
        } else if (played.endDigest != recorded.endDigest) {
            Diverge(played.frameCount, "the play state at the end differs");
        }
    }

    void EndGame(bool inPlay) {
        EndFrames(inPlay);
        CompareOutcome(SeenOutcome());
    }

    // A frame of the game: the frame before checked, the replay's input put in place. false when the replay has
    // no more frames (or stops at a divergence, or at Escape on the real keyboard).
    bool TakeFrame() {
        if (game_.ended) return false;
        if (!game_.begun) {
            BeginPlaying();
        } else {
            FrameDone();
        }
        if (game_.frame == run_.replay.outcome.frameCount) {
            EndGame(false);
            return false;
        }
        if (run_.divergedAt != 0 && run_.stopAtDivergence) {
            game_.ended = true;
            return false;
        }
        game_.frame += 1;
        PlayInput();
        if (run_.stopped) game_.ended = true;
        return !run_.stopped;
    }

    Run run_;
};

PlayingWatcher Player;

}  // namespace

bool PlaybackTakesGames() { return Player.Active(); }

void StartPlayback(Replay&& replay, bool stopAtDivergence) {
    Player.Start(std::move(replay), stopAtDivergence, false);
    AddGameWatcher(&Player);
}

void StartWatching(Replay&& replay) {
    Player.Start(std::move(replay), false, true);
    AddGameWatcher(&Player);
}

bool TakeWatchedFrame() { return Player.TakeWatchedFrame(); }

void LeaveWatchedFrame() { Player.LeaveWatchedFrame(); }

WatchedRun WatchingNow() { return Player.Now(); }

void StopPlayback() { Player.Stop(); }

PlaybackReport FinishPlayback() { return Player.Finish(); }
