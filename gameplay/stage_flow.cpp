#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"
#include "units/player.h"

// How a stage ends and what follows: the clear sequence after both bosses are beaten, the recorded stage
// time, the next stage (or stage 0 again), and the hand-over to the results after stage 3 or to the game-over
// screen after the last life; a practice hands over to the practice menu after its one stage either way.

namespace {

// The jingle plays when the bosses have faded out; the confirm is taken only after the time has settled and
// the jingle been heard, so a Z held through the beating attack never skips the screen.
constexpr int ClearJingleFrame = 60;
constexpr int ClearConfirmAfter = 180;
constexpr int FinalStage = RecordedStageCount;

bool ConfirmPressed() { return ActionPressed(ActionAttack); }

// The evolution-table row of the final form, which picks the penguin's picture in the results and the
// ranking; NoCharacter for a form outside the evolution tree.
int CharacterValue(int form) {
    if (form == 0) return 0;
    const int row = FormRow(form);
    return row != 0 ? row : NoCharacter;
}

}  // namespace

// Nothing moves during the sequence: it only counts, plays the jingle and waits for the confirm.
void GameActScene::UpdateClearSequence() {
    clearCounter += 1;
    // The last stage's clear leads to the results, at a confirm three seconds away at the soonest.
    if (clearCounter == 1 && stageIndex >= FinalStage && !practice) PrepareResultScene();
    if (clearCounter == ClearJingleFrame) SndPlay(clearSound, SndPlayOnce, 1);
    if (clearCounter <= ClearConfirmAfter || !ConfirmPressed()) return;
    if (practice) {
        // The practice's one stage is all it has, stage 0's included.
        allCleared = true;
        return;
    }
    if (stageIndex < FirstStage) {
        // Stage 0 repeats without end and records nothing.
        StartStage(PracticeStage);
        return;
    }
    // Only stages 1 to 3 exist; the last of them (or anything past it) ends the game with the results.
    if (stageIndex <= FinalStage) stageFrames[stageIndex - 1] = bossTimer;
    if (stageIndex >= FinalStage) {
        allCleared = true;
        return;
    }
    stageIndex += 1;
    StartStage(stageIndex);
}

// allCleared comes only from a confirm, long after the beating attack: a last life lost in the update of that
// attack ends the game in the game-over screen.
Scenes* GameActScene::HandOver() {
    if (practice && allCleared) return MakePracticeSceneAfterRun(stageIndex, PracticeEnd::Cleared, bossTimer);
    // A lost practice shows how long the stage lasted: its frames from the start.
    if (practice && gameOver) return MakePracticeSceneAfterRun(stageIndex, PracticeEnd::Lost, frameCounter);
    if (allCleared) {
        return MakeResultScene(stageFrames[0], stageFrames[1], stageFrames[2], CharacterValue(player->form));
    }
    if (gameOver) return MakeGameOverScene();
    return this;
}
