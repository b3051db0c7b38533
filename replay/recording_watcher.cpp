// The recording: while games are recorded, every game that begins is followed and kept as a replay when it
// ends (replay_session.h's RecordGames).

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>

#include "kit/kit.h"
#include "replay/best_run.h"
#include "replay/game_follower.h"
#include "replay/replay_session.h"
#include "replay/replay_store.h"
#include "scene_services/game_constants.h"
#include "scene_services/settings_files.h"
#include "scene_services/world_ranking.h"

namespace {

bool recordingGames = false;

class RecordingWatcher final : public GameFollower {
public:
    void GameBegins(const Scenes* host, int stage, bool practice) override {
        if (!recordingGames || PlaybackTakesGames()) return;
        game_ = FollowedGame{};
        game_.host = host;
        replay_ = Replay{};
        replay_.gameVersion = GameVersion();
        replay_.playVersion = PlayVersion;
        replay_.stage = stage;
        replay_.practice = practice;
        replay_.dataFiles = PlayDataDigests();
        startedAt_ = std::time(nullptr);
        bestsKept_ = false;
    }

    // A game ended before its first frame is not kept.
    void GameEnds(const Scenes* host, bool inPlay) override {
        if (!Following(host)) return;
        if (game_.begun) {
            FrameDone();
            EndFrames(inPlay);
            SaveRecording();
        }
        game_ = FollowedGame{};
        replay_ = Replay{};
    }

    // The frame before checked, the snapshot's input kept.
    bool InputTaken() override {
        if (game_.host == nullptr) return true;
        if (!game_.begun) {
            BeginRecording();
        } else {
            FrameDone();
            KeepStageBests();
        }
        game_.frame += 1;
        RecordInput();
        return true;
    }

private:
    void StageCleared(const ReplayClearedStage&) override {}
    void Checkpoint(size_t, uint32_t checkpoint) override { replay_.checkpoints.push_back(checkpoint); }

    // The state the game starts from: chance, the bindings, what is held.
    void BeginRecording() {
        RndGetState(&replay_.random);
        std::copy(std::begin(PadBindings), std::end(PadBindings), std::begin(replay_.padBindings));
        replay_.keyBindings = KeyBindings;
        for (int key = 0; key < KeyboardStateSize; ++key) {
            if ((KeyPrev[key] & KeyDownBit) != 0) replay_.keysDownAtStart.push_back(key);
        }
        replay_.padAtStart = static_cast<uint32_t>(PadPrev);
        BeginFrames();
    }

    void RecordInput() {
        for (int key = 0; key < KeyboardStateSize; ++key) {
            const uint8_t down = KeyNow[key] & KeyDownBit;
            if (down == game_.keysDown[key]) continue;
            game_.keysDown[key] = down;
            replay_.input.push_back({game_.frame, key, 0});
        }
        const auto pad = static_cast<uint32_t>(PadNow);
        if (pad != game_.pad) {
            game_.pad = pad;
            replay_.input.push_back({game_.frame, ReplayPadEvent, pad});
        }
    }

    // A game past what a replay may hold (hours left paused) would not play back, so it is not kept.
    void SaveRecording() {
        replay_.outcome = SeenOutcome();
        if (replay_.outcome.frameCount > ReplayMostFrames || replay_.input.size() > ReplayMostInputEvents) {
            std::fprintf(stderr, "floeward: the game was too long to keep as a replay\n");
            return;
        }
        SavedReplayName name;
        name.startedAt = startedAt_;
        name.stage = replay_.stage;
        const bool named = replay_.outcome.ending == ReplayEnding::AllCleared && game_.resultSeen;
        if (named) name.ranking = RankingRowOf(game_.resultTotal, game_.resultCharacter, game_.rankLetters);
        const std::string bytes = EncodeReplay(replay_);
        SaveReplay(bytes, name);
        // Every whole game that reached its name entry goes to the world ranking under the name typed there, also
        // one slower than the five of this machine: the world's rows are runs, not this machine's best.
        if (named && replay_.stage == FirstStage && !replay_.practice) {
            SendRunToWorld(bytes, std::string(game_.rankLetters, RankingNameLength));
        }
    }

    // A whole game's stage times count toward the player's bests as its results show, so the ranking that
    // follows already sums them; a game watched again is never recorded and counts for nothing.
    void KeepStageBests() {
        if (bestsKept_ || !game_.resultSeen) return;
        bestsKept_ = true;
        if (const std::optional<RaceReference> whole = WholeGameReference(replay_, game_.seen)) {
            SaveWholeGameStageTimes(whole->stageFrames);
        }
    }

    Replay replay_;  // being recorded
    bool bestsKept_ = false;
    std::time_t startedAt_ = 0;
};

RecordingWatcher Recorder;

}  // namespace

void RecordGames(bool on) {
    recordingGames = on;
    AddGameWatcher(&Recorder);
}
