#pragma once
// The practice menu: the training stage 0 and stages 1 to 3, each with the player's best practice time
// ("practice.txt", scene_services/settings_files.h). Up and down choose, with the keys or the pad; a confirm
// starts a practice of the chosen stage, as a new game starts; Escape or the pad's Back goes back to the title.
// Back from a practice it shows how that run ended: the stage's time when it was cleared, kept as the stage's
// best when it beats it, or that it was lost. A line at its foot says what to press.

#include "menus/press_hint.h"
#include "scene_services/scenes.h"
#include "scene_services/settings_files.h"

class PracticeScene : public Scenes {
public:
    // The menu as the title opens it, the bests read at once.
    PracticeScene();
    // Back from a practice of `stage` that ended as `end`, the cursor on that stage; the frames of a cleared
    // stage are saved as its best when they beat it.
    PracticeScene(int stage, PracticeEnd end, int stageFrames);

    // A practice of the chosen stage on a newly pressed confirm, a new title on Escape or Back, else this scene.
    Scenes* update(Scenes* host) override;
    void draw() override;
    // Practice menu: how the practice it came back from ended.
    void ReportProgress(GameProgress& progress) const override;

    int cursor = PracticeStage;
    PracticeBests bests{};
    // The practice it came back from; runEnd stays GivenUp when it came from the title.
    int runStage = PracticeStage;
    PracticeEnd runEnd = PracticeEnd::GivenUp;
    int runFrames = 0;
    bool newBest = false;

private:
    void DrawRun() const;

    PressHint hint;
};
