#pragma once
// Watching a replay inside the running game. The viewer is a host scene: it holds the replayed game's host (a
// GameScene) as its child and lets it take the replay's frames (replay_session.h) at the speed chosen, while the
// real keys and the pad drive the viewer alone:
// - the pause key (P unless rebound) or the pad's Start pauses and resumes; paused, N or the pad's attack
//   plays one frame;
// - Right and Left (the bound keys, the pad's directions) step the speed through 1/4x, 1/2x, 1x, 2x, 4x, 8x: a
//   slow speed updates the game every 4th or 2nd frame, a fast one several times a frame; the game is heard
//   at 1x only;
// - 1, 2, 3 and the pad's shoulders (the stage before, the stage after) go to the start of a stage the run
//   reached, by playing the run unheard from where it is, or from its start for a stage behind, a slice of
//   frames each shown frame (only the last of a slice shown): the screen keeps its pace and says so meanwhile;
// - Escape or the pad's Back goes back where the viewer was opened from.
// When the run ends its last frame stays for EndHoldFrames, or until a confirm, and the viewer goes back too.
// A strip in the band right of the fields says "REPLAY", the time played and the run's, the speed and the keys.
// Watching writes nothing: no replay is recorded, and the ranking and every per-user file stay as they are.

#include <cstdint>
#include <functional>
#include <map>

#include "replay/replay.h"
#include "replay/replay_session.h"
#include "scene_services/scenes.h"

// Makes the scene the viewer goes back to (a list, the ranking).
using WayBack = std::function<Scenes*()>;

// Three seconds on the last frame.
constexpr int EndHoldFrames = 180;

struct ReplaySpeed {
    int updates;  // game frames played on a frame that plays
    int every;    // a frame in this many plays
    const char* label;
};
constexpr ReplaySpeed ReplaySpeeds[] = {{1, 4, "1/4x"}, {1, 2, "1/2x"}, {1, 1, "1x"},
                                        {2, 1, "2x"},   {4, 1, "4x"},   {8, 1, "8x"}};
constexpr int ReplaySpeedCount = sizeof ReplaySpeeds / sizeof ReplaySpeeds[0];
constexpr int NormalReplaySpeed = 2;

class ReplayViewerScene : public Scenes {
public:
    // `replay` as ReadReplay gives it: one this game can play. The game is made on the first update, after
    // the scene that opened the viewer has let go of what it held.
    ReplayViewerScene(Replay replay, WayBack wayBack);
    ~ReplayViewerScene() override;

    Scenes* update(Scenes* host) override;
    void draw() override;

    // Sets off for the first frame of `stage`, which the next updates play up to; false when the run never
    // reached it.
    bool SeekToStage(int stage);
    bool Seeking() const { return soughtStage_ != NoStage; }
    // Frames of the run the game has played.
    uint32_t Frame() const { return run_.frame; }
    int SpeedIndex() const { return speed_; }
    bool Paused() const { return paused_; }
    // Whether the watched game reproduced its recording; known once the run is over.
    bool Over() const { return over_; }
    bool Reproduced() const { return report_.reproduced; }
    // The game host being watched; null once the run is over.
    const Scenes* Game() const { return game_; }

private:
    void Start();
    void Restart();
    // One frame of the game; false when the run has no more.
    bool PlayFrame();
    // Plays frames until `arrived` says so or the run ends. A frame the game updated is drawn before the next
    // one plays (drawing may draw random numbers), dropped unseen; the last is left for draw().
    void PlayUntil(const std::function<bool()>& arrived);
    void EndRun();
    void NoteStage();
    void HearAtNormalSpeed();
    int StageAsked() const;
    // Plays a slice of the way to the stage sought.
    void SeekOn();
    bool SoughtStageReached() const;
    void DrawStrip();

    Replay replay_;
    WayBack wayBack_;
    Scenes* game_ = nullptr;  // a GameScene, owned
    bool watching_ = false;  // the session plays the replay
    bool over_ = false;
    bool drawDue_ = false;   // the game has played a frame it has not drawn
    bool painted_ = false;   // the screen has been painted once
    bool paused_ = false;
    int speed_ = NormalReplaySpeed;
    uint32_t tick_ = 0;      // frames shown at a slow speed
    int heldFrames_ = 0;
    static constexpr int NoStage = -1;
    int stage_ = NoStage;    // the stage the game shows
    int soughtStage_ = NoStage;
    std::map<int, uint32_t> stageStarts_;  // stage -> the frame it was first seen at
    WatchedRun run_;
    PlaybackReport report_;
    int font_ = -1;
};
