#include "replay/replay_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "app/options.h"
#include "gameplay/stage_data.h"
#include "kit/kit.h"
#include "menus/ranking_file.h"
#include "os/paths.h"
#include "replay/replay_store.h"
#include "scene_services/game_constants.h"
#include "scene_services/game_watchers.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "scene_services/scenes.h"
#include "scene_services/world_ranking.h"

namespace {

// Watching plays a replay as Playing does, but inside the running game: the real input stays for the viewer,
// which has the game take each recorded frame (TakeWatchedFrame) when it lets the game go on.
enum class SessionMode { Idle, Recording, Playing, Watching };

// The real input and the player's own bindings, kept while a watched game takes a recorded frame.
struct RealInput {
    uint8_t keyNow[KeyboardStateSize] = {};
    uint8_t keyPrev[KeyboardStateSize] = {};
    int padNow = 0;
    int padPrev = 0;
    int padBindings[PadBindingCount] = {};
    KeyBindingTable keyBindings = DefaultKeyBindings;
};

struct Session {
    SessionMode mode = SessionMode::Idle;
    const Scenes* host = nullptr;  // the game's GameScene while it runs
    bool begun = false;            // the first snapshot has set the game's start
    bool ended = false;
    uint32_t frame = 0;            // frames taken so far
    uint64_t drawsAtStart = 0;
    Replay replay;                 // being recorded, or being played
    ReplayOutcome seen;            // what the game has done so far
    bool stageWasCleared = false;
    uint64_t lastPlayDigest = FnvOffset;  // the play state at the last frame the action scene stood
    uint8_t keysDown[KeyboardStateSize] = {};
    uint32_t pad = 0;

    // Recording.
    std::time_t startedAt = 0;
    bool resultSeen = false;  // the results screen showed the game's total
    int resultTotal = 0;
    int resultCharacter = NoCharacter;
    char rankLetters[RankingNameLength] = {};

    // Playing.
    bool stopAtDivergence = false;
    size_t nextEvent = 0;
    uint32_t divergedAt = 0;  // 0: not diverged
    std::string divergence;
    bool stopped = false;
    bool realEscapeDown = true;  // so that an Escape held when playback starts does not stop it

    // Watching.
    bool realInputAside = false;
    RealInput realInput;
};

bool recordingGames = false;
Session session;

bool Playing() { return session.mode == SessionMode::Playing || session.mode == SessionMode::Watching; }

uint64_t DrawsSoFar() { return RndDrawCount() - session.drawsAtStart; }

void Diverge(uint32_t frame, const std::string& what) {
    if (session.divergedAt != 0) return;
    session.divergedAt = frame;
    session.divergence = what;
}

void StageCleared(const ReplayClearedStage& cleared) {
    session.seen.cleared.push_back(cleared);
    if (!Playing()) return;
    // A watched game shows its stages on the screen.
    if (session.mode == SessionMode::Playing) {
        std::printf("stage %d: %s, cleared at frame %u\n", cleared.stage, StageTimeText(cleared.frames).c_str(),
                    session.frame);
        std::fflush(stdout);
    }
    const size_t index = session.seen.cleared.size() - 1;
    const auto& recorded = session.replay.outcome.cleared;
    if (index >= recorded.size() || recorded[index].stage != cleared.stage ||
        recorded[index].frames != cleared.frames) {
        Diverge(session.frame, "stage " + std::to_string(cleared.stage) + " cleared otherwise than recorded");
    }
}

// What a screen of the game shows of its progress: the play state's digest, lives and form, stages cleared,
// how the game ends. The action scene is seen after every frame and once more as it leaves (the frame that
// loses the last life or passes to the results hands over at once).
uint64_t Observe(const Scenes* screen) {
    StateDigest state;
    state.Add(DrawsSoFar());
    GameProgress progress;
    if (screen != nullptr) {
        screen->Digest(state);
        screen->ReportProgress(progress);
    }
    switch (progress.screen) {
    case GameProgress::Screen::Play:
        session.lastPlayDigest = state.Value();
        session.seen.lives = progress.lives;
        session.seen.form = progress.form;
        if (progress.stageCleared && !session.stageWasCleared) StageCleared({progress.stage, progress.stageFrames});
        session.stageWasCleared = progress.stageCleared;
        break;
    case GameProgress::Screen::GameOver:
        session.seen.ending = ReplayEnding::GameOver;
        break;
    case GameProgress::Screen::Results:
        session.seen.ending = ReplayEnding::AllCleared;
        session.resultSeen = true;
        session.resultTotal = progress.totalFrames;
        session.resultCharacter = progress.characterValue;
        break;
    case GameProgress::Screen::Ranking:
        std::memcpy(session.rankLetters, progress.rankLetters, sizeof session.rankLetters);
        break;
    case GameProgress::Screen::PracticeMenu:
        // A practice's one stage cleared is all its stages cleared; its last life lost, its game over.
        if (progress.practiceEnd == PracticeEnd::Cleared) session.seen.ending = ReplayEnding::AllCleared;
        if (progress.practiceEnd == PracticeEnd::Lost) session.seen.ending = ReplayEnding::GameOver;
        break;
    case GameProgress::Screen::Other:
        break;
    }
    return state.Value();
}

// The frame just played: its state is digested, and every ReplayCheckpointFrames-th frame kept or compared.
void FrameDone() {
    const uint64_t digest = Observe(session.host != nullptr ? session.host->childScene : nullptr);
    if (session.frame % ReplayCheckpointFrames != 0) return;
    const auto checkpoint = static_cast<uint32_t>(digest);
    const size_t index = session.frame / ReplayCheckpointFrames - 1;
    if (!Playing()) {
        session.replay.checkpoints.push_back(checkpoint);
    } else if (index >= session.replay.checkpoints.size() || session.replay.checkpoints[index] != checkpoint) {
        const uint32_t agreed = session.frame - ReplayCheckpointFrames;
        Diverge(session.frame, agreed == 0
                                   ? std::string("the play state differs from the start")
                                   : "the play state differs (it agreed at frame " + std::to_string(agreed) + ")");
    }
}

// The first snapshot of a game: the state the game starts from is taken, or put in place from the replay.
void BeginFrames() {
    session.begun = true;
    Replay& replay = session.replay;
    if (Playing()) {
        RndSetState(replay.random);
        std::memcpy(PadBindings, replay.padBindings, sizeof PadBindings);
        KeyBindings = replay.keyBindings;
        std::memset(KeyPrev, 0, sizeof KeyPrev);
        for (int key : replay.keysDownAtStart) KeyPrev[key] = KeyDownBit;
        PadPrev = static_cast<int>(replay.padAtStart);
    } else {
        RndGetState(&replay.random);
        std::memcpy(replay.padBindings, PadBindings, sizeof PadBindings);
        replay.keyBindings = KeyBindings;
        for (int key = 0; key < KeyboardStateSize; ++key) {
            if ((KeyPrev[key] & KeyDownBit) != 0) replay.keysDownAtStart.push_back(key);
        }
        replay.padAtStart = static_cast<uint32_t>(PadPrev);
    }
    session.drawsAtStart = RndDrawCount();
    for (int key = 0; key < KeyboardStateSize; ++key) session.keysDown[key] = KeyPrev[key] & KeyDownBit;
    session.pad = static_cast<uint32_t>(PadPrev);
}

void RecordInput() {
    for (int key = 0; key < KeyboardStateSize; ++key) {
        const uint8_t down = KeyNow[key] & KeyDownBit;
        if (down == session.keysDown[key]) continue;
        session.keysDown[key] = down;
        session.replay.input.push_back({session.frame, key, 0});
    }
    const auto pad = static_cast<uint32_t>(PadNow);
    if (pad != session.pad) {
        session.pad = pad;
        session.replay.input.push_back({session.frame, ReplayPadEvent, pad});
    }
}

void PlayInput() {
    if (session.mode == SessionMode::Playing) {
        const bool escapeDown = (KeyNow[VK_ESCAPE] & KeyDownBit) != 0;
        if (escapeDown && !session.realEscapeDown) session.stopped = true;
        session.realEscapeDown = escapeDown;
    }
    const auto& input = session.replay.input;
    while (session.nextEvent < input.size() && input[session.nextEvent].frame == session.frame) {
        const ReplayInputEvent& event = input[session.nextEvent++];
        if (event.key == ReplayPadEvent) {
            session.pad = event.pad;
        } else {
            session.keysDown[event.key] ^= KeyDownBit;
        }
    }
    std::memcpy(KeyNow, session.keysDown, sizeof KeyNow);
    PadNow = static_cast<int>(session.pad);
}


// The game's outcome as it stands; lastPlayDigest with the draws, so that the screens after play count too.
ReplayOutcome SeenOutcome() {
    ReplayOutcome outcome = session.seen;
    outcome.frameCount = session.frame;
    StateDigest end;
    end.Add(session.lastPlayDigest);
    end.Add(DrawsSoFar());
    outcome.endDigest = end.Value();
    return outcome;
}

void CompareOutcome(const ReplayOutcome& played) {
    const ReplayOutcome& recorded = session.replay.outcome;
    if (played.frameCount != recorded.frameCount) {
        Diverge(played.frameCount, "the game ended at frame " + std::to_string(played.frameCount) +
                                       ", the recording at frame " + std::to_string(recorded.frameCount));
    } else if (played.ending != recorded.ending || played.lives != recorded.lives || played.form != recorded.form ||
               played.cleared.size() != recorded.cleared.size()) {
        Diverge(played.frameCount,
                "it ends " + ReplayOutcomeText(played, session.replay.practice) + ", recorded " +
                    ReplayOutcomeText(recorded, session.replay.practice));
    } else if (played.endDigest != recorded.endDigest) {
        Diverge(played.frameCount, "the play state at the end differs");
    }
}

// A game past what a replay may hold (hours left paused) would not play back, so it is not kept.
void SaveRecording() {
    Replay& replay = session.replay;
    replay.outcome = SeenOutcome();
    if (replay.outcome.frameCount > ReplayMostFrames || replay.input.size() > ReplayMostInputEvents) {
        std::fprintf(stderr, "floeward: the game was too long to keep as a replay\n");
        return;
    }
    SavedReplayName name;
    name.startedAt = session.startedAt;
    name.stage = replay.stage;
    const bool named = replay.outcome.ending == ReplayEnding::AllCleared && session.resultSeen;
    if (named) name.ranking = RankingRowOf(session.resultTotal, session.resultCharacter, session.rankLetters);
    const std::string bytes = EncodeReplay(replay);
    SaveReplay(bytes, name);
    // Every whole game that reached its name entry goes to the world ranking under the name typed there, also
    // one slower than the five of this machine: the world's rows are runs, not this machine's best.
    if (named && replay.stage == FirstStage && !replay.practice) {
        SendRunToWorld(bytes, std::string(session.rankLetters, RankingNameLength));
    }
}

// The ending seen in play (game over, all cleared) stands when the game is left in play; otherwise it was
// left with Escape. A window closed in the middle of any of it is a closed game.
void EndGame(bool inPlay) {
    session.ended = true;
    if (!inPlay) {
        session.seen.ending = ReplayEnding::Closed;
    } else if (session.seen.ending == ReplayEnding::Closed) {
        session.seen.ending = ReplayEnding::Escape;
    }
    if (Playing()) {
        CompareOutcome(SeenOutcome());
    } else {
        SaveRecording();
        session = Session{};
    }
}

// A frame of the game: the frame before it checked, its input recorded or put in place. false when a replay
// being played has no more frames (or stops at a divergence, or at Escape on the real keyboard).
bool TakeFrame() {
    if (session.ended) return !Playing();
    if (!session.begun) {
        BeginFrames();
    } else {
        FrameDone();
    }
    if (Playing()) {
        if (session.frame == session.replay.outcome.frameCount) {
            EndGame(false);
            return false;
        }
        if (session.divergedAt != 0 && session.stopAtDivergence) {
            session.ended = true;
            return false;
        }
    }
    session.frame += 1;
    if (!Playing()) {
        RecordInput();
        return true;
    }
    PlayInput();
    if (session.stopped) session.ended = true;
    return !session.stopped;
}

}  // namespace

namespace {

// Follows every game: records it while games are recorded, or plays a replay in its place.
class ReplayWatcher : public GameWatcher {
public:
    void GameBegins(const Scenes* host, int stage, bool practice) override {
        if (Playing()) {
            if (session.host == nullptr) session.host = host;
            return;
        }
        if (!recordingGames) return;
        session = Session{};
        session.mode = SessionMode::Recording;
        session.host = host;
        session.startedAt = std::time(nullptr);
        session.replay.gameVersion = GameVersion();
        session.replay.playVersion = PlayVersion;
        session.replay.stage = stage;
        session.replay.practice = practice;
        session.replay.dataFiles = PlayDataDigests();
    }

    void ScreenLeaves(const Scenes* host) override {
        if (session.mode != SessionMode::Idle && host == session.host && session.begun && !session.ended) {
            Observe(host->childScene);
        }
    }

    void GameEnds(const Scenes* host, bool inPlay) override {
        if (session.mode == SessionMode::Idle || host != session.host || session.ended) return;
        if (session.begun) {
            FrameDone();
            EndGame(inPlay);
        } else if (!Playing()) {
            session = Session{};
        }
    }

    // The snapshot's part (a watched game takes its frames from the viewer instead).
    bool InputTaken() override {
        if (session.mode == SessionMode::Idle || session.mode == SessionMode::Watching || session.host == nullptr) {
            return true;
        }
        return TakeFrame();
    }
};
ReplayWatcher Watcher;

}  // namespace

std::string ReplayOutcomeText(const ReplayOutcome& outcome, bool practice) {
    static const char* const EndingTexts[] = {"window closed", "left with Escape", "game over", "all stages cleared"};
    // A practice plays one stage: its clear and its last life end it.
    static const char* const PracticeEndingTexts[] = {"practice: window closed", "practice: left with Escape",
                                                      "practice: lost", "practice: stage cleared"};
    char text[160];
    std::snprintf(text, sizeof text, "%s after %u frames (%s), lives %d, form %d",
                  (practice ? PracticeEndingTexts : EndingTexts)[static_cast<int>(outcome.ending)], outcome.frameCount,
                  StageTimeText(static_cast<int>(outcome.frameCount)).c_str(), outcome.lives, outcome.form);
    return text;
}

// The title leaves the default font at the menus' size and the action scene's texts rely on it.
Scenes* MakeGameOfReplay(int stage, bool practice) {
    TxtSetSize(MenuFontSize);
    return practice ? MakePracticeGameScene(stage) : MakeGameScene(stage);
}

void RecordGames(bool on) {
    recordingGames = on;
    AddGameWatcher(&Watcher);
}

std::vector<ReplayDataFile> PlayDataDigests() {
    std::vector<ReplayDataFile> files;
    for (const std::string& name : PlayDataFiles()) {
        ReplayDataFile file{name, 0};
        if (FILE* stream = OpenGameFile(name, "rb")) {
            file.digest = FnvOffset;
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
                file.digest = Fnv1a64(buffer, got, file.digest);
            }
            std::fclose(stream);
        }
        files.push_back(file);
    }
    return files;
}

std::string DataFilesDiffer(const Replay& replay) {
    const std::vector<ReplayDataFile> now = PlayDataDigests();
    for (const ReplayDataFile& recorded : replay.dataFiles) {
        const bool same = std::any_of(now.begin(), now.end(), [&recorded](const ReplayDataFile& file) {
            return file.name == recorded.name && file.digest == recorded.digest;
        });
        if (!same) return "recorded on other data files (" + PrintableText(recorded.name) + " differs)";
    }
    return "";
}

void StartPlayback(Replay&& replay, bool stopAtDivergence) {
    session = Session{};
    session.mode = SessionMode::Playing;
    session.replay = std::move(replay);
    session.stopAtDivergence = stopAtDivergence;
    AddGameWatcher(&Watcher);
}

void StartWatching(Replay&& replay) {
    StartPlayback(std::move(replay), false);
    session.mode = SessionMode::Watching;
}

bool TakeWatchedFrame() {
    if (session.mode != SessionMode::Watching || session.host == nullptr) return false;
    RealInput& real = session.realInput;
    std::memcpy(real.keyNow, KeyNow, sizeof KeyNow);
    std::memcpy(real.keyPrev, KeyPrev, sizeof KeyPrev);
    real.padNow = PadNow;
    real.padPrev = PadPrev;
    std::memcpy(real.padBindings, PadBindings, sizeof PadBindings);
    real.keyBindings = KeyBindings;
    session.realInputAside = true;
    // As a snapshot would: the game's own input of the frame before becomes the previous one.
    std::memcpy(KeyPrev, session.keysDown, sizeof KeyPrev);
    PadPrev = static_cast<int>(session.pad);
    std::memcpy(PadBindings, session.replay.padBindings, sizeof PadBindings);
    KeyBindings = session.replay.keyBindings;
    return TakeFrame();
}

void LeaveWatchedFrame() {
    if (!session.realInputAside) return;
    const RealInput& real = session.realInput;
    std::memcpy(KeyNow, real.keyNow, sizeof KeyNow);
    std::memcpy(KeyPrev, real.keyPrev, sizeof KeyPrev);
    PadNow = real.padNow;
    PadPrev = real.padPrev;
    std::memcpy(PadBindings, real.padBindings, sizeof PadBindings);
    KeyBindings = real.keyBindings;
    session.realInputAside = false;
}

WatchedRun WatchingNow() {
    WatchedRun run;
    run.frame = session.frame;
    run.frames = session.replay.outcome.frameCount;
    run.over = session.ended;
    run.diverged = session.divergedAt != 0;
    return run;
}

void StopPlayback() {
    if (Playing()) session.stopped = true;
}

PlaybackReport FinishPlayback() {
    LeaveWatchedFrame();
    PlaybackReport report;
    report.framesPlayed = session.frame;
    report.stopped = session.stopped;
    if (session.divergedAt != 0) {
        report.lastLine = "diverges at frame " + std::to_string(session.divergedAt) + ": " + session.divergence;
    } else if (session.stopped || !session.ended) {
        report.stopped = true;
        report.lastLine = "stopped at frame " + std::to_string(session.frame) + " of " +
                          std::to_string(session.replay.outcome.frameCount);
    } else {
        report.reproduced = true;
        report.lastLine = ReplayOutcomeText(session.replay.outcome, session.replay.practice) + ": reproduced";
    }
    session = Session{};
    return report;
}
