#pragma once
// The action scene: both play fields and everything on them, every picture and sound that play needs, the
// stage script and tables. A GameScene hosts it. It is a plain data scene: its operations live in files
// split by concern (this scene's frame order, stage setup, movement, attack, rocks and the script, spawning,
// the boss fight, field drawing, HUD, stage flow), and they and the tests reach its fields directly.

#include <cstdio>

#include "gameplay/stage_data.h"
#include "scene_services/scenes.h"
#include "units/player.h"

class Brock;
class Enemy;
class Effect;
class Boss;

// Slots of each unit table; a new unit takes the free slot with the lowest index, none is made when all are
// taken.
constexpr int UnitSlotCount = 500;
// Penguin pictures penguin1..penguin10, one per form row.
constexpr int PenguinPictureCount = EvolutionRowCount;
// Pictures of each boss kind, in the order the scene loads them.
constexpr int BossPictureCount = 3;
// The starting form 0 offers three evolutions; each first-level form 1..FirstLevelFormCount offers two; the
// second-level forms are final.
constexpr int FormZeroOptionCount = 3;
constexpr int EvolvedOptionCount = 2;
constexpr int FirstLevelFormCount = 3;
inline bool IsFirstLevelForm(int form) { return form >= 1 && form <= FirstLevelFormCount; }
// Rocks come on ticks of this many stage frames: one at random in each field now and then, and in rows
// late in a whale fight.
constexpr int RockTickFrames = 16;

// Two boxes overlap when each starts before the other ends; touching edges do not overlap. In doubles, so
// that no reach or position from a wild table can overflow a sum.
inline bool BoxesOverlap(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh) {
    return ax < bx + bw && ax + aw > bx && ay < by + bh && ay + ah > by;
}

// The black of the frame around the fields and of the HUD's bars and texts.
int Black();

// Deletes a unit through its virtual destructor and clears its slot or pointer in the same step. The unit's
// class must be complete where this is called.
template <typename UnitType>
void DeleteAndClear(UnitType*& unit) {
    delete unit;
    unit = nullptr;
}

class GameActScene : public Scenes {
public:
    // stage: 1 for a normal game, 0 for the practice stage. Loads every asset, reads the volumes and the
    // tables, makes the Player and starts the stage.
    explicit GameActScene(int stage);
    // Releases the player, every unit and boss, then every sound and picture the scene loaded.
    ~GameActScene() override;

    // This scene while play goes on; null after putting a new title (a practice: the practice menu) into
    // host->nextScene (Escape); or the scene that follows the game.
    Scenes* update(Scenes* host) override;
    void draw() override;
    // Play pauses; the stage-clear sequence does not.
    bool Pausable() const override;
    // The stage music stops and later goes on from where it stopped.
    void HoldForPause(bool paused) override;
    // The player, the stage's counters and flags, every unit slot by slot, the bosses.
    void Digest(StateDigest& state) const override;
    // Play: lives, form and the stage's clear.
    void ReportProgress(GameProgress& progress) const override;

    // Stage data and setup.
    void StartStage(int stage);
    // Reads rows from an open stage file into script from row 0, writes the end marker, closes the file.
    void LoadStageScript(FILE* file);
    void LoadEnemyTypes();
    void LoadPictures();

    // Movement: UpdatePenguins moves both penguins, then runs AttackPhase and EvolutionPhase, and ends by
    // counting down the player's invincibleTimer.
    void UpdatePenguins();
    // Bit 1: the right penguin overlaps a rock; bit 2: the left one.
    int RockBlockFlags();
    void PushByRock(Brock* rock);
    void Miss();

    // Attack, gauge and evolution choice.
    void AttackPhase();
    void EvolutionPhase();
    void CheckEnemyContact();
    void CheckBossContact();
    // The option keys that move evolutionChoice.
    void UpdateEvolutionChoice();

    // Rocks and the script.
    void UpdateRocks();
    void UpdateEnemies();
    void UpdateEffects();

    // Spawning.
    void SpawnRock(int x, int side);
    void SpawnEnemy(int x, int type, int side, int y, double heading);
    void SpawnHitEffect(int x, int y, int side);
    void SpawnBosses(int kind);
    void UpdateBossFight();

    // Stage flow: one frame of the clear sequence, and the scene to hand over to at the end of an update.
    void UpdateClearSequence();
    Scenes* HandOver();

    // Drawing, in the order draw runs them.
    void DrawGround();
    void DrawIce();
    void DrawUnits();
    void DrawBosses();
    void DrawClearOverlay();
    void DrawClearSplits();
    void DrawEffects();
    void DrawAttackPicture();
    void DrawFrame();
    void DrawHud();
    void DrawControlsHint();
    void DrawFightClock();
    void DrawClearTime(int frames);

    Player* player = nullptr;
    Brock* rocks[UnitSlotCount] = {};
    Enemy* enemies[UnitSlotCount] = {};
    Effect* effects[UnitSlotCount] = {};
    Boss* rightBoss = nullptr;
    Boss* leftBoss = nullptr;
    int frameCounter = 0;
    int bossTimer = 0;
    int evolutionChoice = 0;
    int leftRockCooldown = 0;
    int rightRockCooldown = 0;
    int rightAttackX = 0;
    int rightAttackY = 0;
    int leftAttackX = 0;
    int leftAttackY = 0;
    int attackRectWidth = 0;
    int attackRectHeight = 0;
    int attackShowTimer = 0;
    bool bossFight = false;

    int penguinImages[PenguinPictureCount] = {};  // penguinImages[k] is "img/penguin<k+1>.png"
    int backImage = 0;
    int attackImage = 0;
    int attackEffectImage = 0;
    int queenFishImages[BossPictureCount] = {};    // Boss_queenFish1, 2, 3
    int killerWhaleImages[BossPictureCount] = {};  // Boss_killerWhale_1, _2, _3
    int whaleImages[BossPictureCount] = {};        // Boss_whale2, 4, 3
    int rockImage = 0;

    PicturePair pictures[PicturePairCount] = {};

    int formZeroOptionImages[FormZeroOptionCount] = {};                    // button01..03
    int evolvedOptionImages[FirstLevelFormCount][EvolvedOptionCount] = {};  // [form - 1][option]: button11..32
    int optionFrameImage = 0;
    int clearBackdropImage = 0;
    int layoutImage = 0;
    int clearCaptionImage = 0;
    int digitsImage = 0;
    int hintFont = -1;

    int clearSound = 0;
    int defeatSound = 0;
    int gaugeFullSound = 0;
    int hitSound = 0;
    int stageMusic = 0;

    ScriptRow script[ScriptCapacity] = {};
    int scriptCursor = 0;
    EnemyType enemyTypes[EnemyTypeCount] = {};
    int stageIndex = 0;
    int clearCounter = 0;
    bool stageCleared = false;
    bool gameOver = false;
    bool allCleared = false;  // a practice: its one stage cleared
    // A practice of stageIndex alone: its clear or its last life lost ends the run at the practice menu, which
    // never leads to the results or the ranking. It decides only where the run hands over (the confirm that
    // ends it hands over in the same update), so it is left out of the digest: a replay says it in its header.
    bool practice = false;
    int stageFrames[RecordedStageCount] = {};
    int musicVolume = 0;
    int effectVolume = 0;

private:
    // The pictures and sounds the scene holds for its whole life, loaded in one fixed order. Releasing them
    // releases the enemies' picture pairs too.
    void LoadAssets();
    void ReleaseAssets();
    void ReleasePicturePairs();
    void ApplyVolumes();
    void ClearUnits();
};
