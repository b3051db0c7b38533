#include <initializer_list>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "kit/play_math.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/player.h"

// One frame of the boss fight. Both bosses first descend into view together; then the right boss's kind
// runs its own cycle: the queen fish sways and sends volleys, the killer whale aims, glides and fans, the
// whale patrols, dives on its penguin and climbs back, with rows of rocks once the pair is weak. The fight
// has no end of its own: the attack ends it when the two bosses' hit points add up to 0 or less.

namespace {

// Entry: the bosses descend by EntryStep a frame until the right boss stands at FightY.
constexpr double FightY = 50.0;
constexpr double EntryStep = 2.0;

// Queen fish: a sway of SwayReach either side of SwayCentre over SwayPeriod frames, starting leftward; a
// volley every VolleyFrames, every fourth of them (from the fourth on) of the strong type.
constexpr double SwayReach = 100.0;
constexpr double SwayCentre = (FieldWidth - BossWidth) / 2;
constexpr int SwayPeriod = 170;
constexpr int VolleyFrames = 60;
constexpr int VolleyCycle = 4;
constexpr int VolleyType = 2;
constexpr int StrongVolleyType = 10;

// Killer whale: aim, glide for GlideFrames, fan, wait WaitFrames; the same in the left field; 364 frames
// in all. Fans fly straight and FanSpread either side (20 degrees).
constexpr int GlideFrames = 60;
constexpr int WaitFrames = 120;
constexpr int RainType = 3;
constexpr int RainXs[] = {32, 176, 320};
constexpr int RainY = -UnitSize;  // just above the field
constexpr int FanSideType = 1;
constexpr int RightFanStraightType = 10;
constexpr int LeftFanStraightType = 4;
constexpr double FanSpread = 0.3490658503988889;
// A boss's box stands this far left of its penguin once it has glided, so it covers one that stood still.
constexpr double AimOffset = 32.0;
constexpr double FanOffsetX = 32.0;

enum KillerWhaleStep { AimRight = 0, FanRight = 1, AimLeft = 2, FanLeft = 3 };

// Whale states: the tens say what it does, the units keep the patrol direction through hover, dive and
// climb.
constexpr int PatrolRight = 1;
constexpr int PatrolLeft = 2;
constexpr int HoverStates = 10;
constexpr int DiveStates = 20;
constexpr int ClimbStates = 30;
constexpr int PatrolStep = 2;
constexpr double PatrolRightEnd = FieldWidth - BossWidth;
constexpr double PatrolLeftEnd = 0.0;
constexpr int HoverFrames = 30;
constexpr double DiveStep = 6.0;
constexpr double DiveBottom = 528.0;
constexpr double ClimbStep = 3.0;
constexpr int ClimbVolleyFrames = 80;
constexpr int ClimbVolleyType = 2;
constexpr double ClimbVolleyX = 48.0;
constexpr double ClimbVolleyY = 16.0;

// Rock rows once the pair holds a third of its hit points or less: on every RockRowTicks-th rock tick in the
// right field, LeftRowTick ticks later in the left one. A row leaves a gap of RockGapColumns columns at a
// random place.
constexpr double WeakShare = 0.3333333333333333;
constexpr int RockRowTicks = 30;
constexpr int RightRowTick = 0;
constexpr int LeftRowTick = 14;
constexpr int RockGapColumns = 6;

bool PenguinUnder(const Boss& boss, double penguinX) {
    return boss.x <= penguinX && penguinX + UnitSize <= boss.x + BossWidth;
}

void QueenFishFrame(GameActScene& scene) {
    Boss& right = *scene.rightBoss;
    Boss& left = *scene.leftBoss;
    const int e = scene.bossTimer - right.state;
    const double phase = (e % SwayPeriod) / static_cast<double>(SwayPeriod) * 2;
    right.x = left.x = SwayReach * PlaySin(phase * GamePi + GamePi) + SwayCentre;
    if (e % VolleyFrames != 0) return;
    const int type = (e / VolleyFrames) % VolleyCycle == VolleyCycle - 1 ? StrongVolleyType : VolleyType;
    // Both volleys start at the right boss's height; the bosses move together, so it is the left one's too.
    scene.SpawnEnemy(TruncToInt(right.x + BossWidth / 2), type, SideRight, TruncToInt(right.y), 0);
    scene.SpawnEnemy(TruncToInt(left.x + BossWidth / 2), type, SideLeft, TruncToInt(right.y), 0);
}

// Each boss glides so that, GlideFrames later, its box stands AimOffset left of where its penguin is now.
void AimKillerWhales(GameActScene& scene) {
    scene.rightBoss->speed = (scene.player->x - scene.rightBoss->x - AimOffset) / GlideFrames;
    scene.leftBoss->speed = (scene.player->leftX - scene.leftBoss->x - AimOffset) / GlideFrames;
}

void RainFromTop(GameActScene& scene, int side) {
    for (int x : RainXs) scene.SpawnEnemy(x, RainType, side, RainY, 0);
}

void FireFans(GameActScene& scene, int straightType) {
    for (Boss* boss : {scene.rightBoss, scene.leftBoss}) {
        const int x = TruncToInt(boss->x + FanOffsetX);
        const int y = TruncToInt(boss->y);
        scene.SpawnEnemy(x, straightType, boss->side, y, 0);
        scene.SpawnEnemy(x, FanSideType, boss->side, y, FanSpread);
        scene.SpawnEnemy(x, FanSideType, boss->side, y, -FanSpread);
    }
}

// The right boss's state counts the frames to wait and its step says what comes next, for both bosses.
void KillerWhaleFrame(GameActScene& scene) {
    Boss& lead = *scene.rightBoss;
    if (lead.state > 0) {
        lead.state -= 1;
        if (lead.step == FanRight || lead.step == FanLeft) {
            scene.rightBoss->x += scene.rightBoss->speed;
            scene.leftBoss->x += scene.leftBoss->speed;
        }
        return;
    }
    switch (lead.step) {
        case AimRight:
            AimKillerWhales(scene);
            RainFromTop(scene, SideRight);
            lead.state = GlideFrames;
            lead.step = FanRight;
            break;
        case FanRight:
            FireFans(scene, RightFanStraightType);
            lead.state = WaitFrames;
            lead.step = AimLeft;
            break;
        case AimLeft:
            AimKillerWhales(scene);
            RainFromTop(scene, SideLeft);
            lead.state = GlideFrames;
            lead.step = FanLeft;
            break;
        default:
            FireFans(scene, LeftFanStraightType);
            lead.state = WaitFrames;
            lead.step = AimRight;
            break;
    }
}

void StartHover(Boss& boss) {
    boss.step = HoverFrames;
    boss.state += HoverStates;
}

// One whale's own state machine, watching its own penguin.
void WhaleStep(GameActScene& scene, Boss& boss, double penguinX) {
    switch (boss.state) {
        case PatrolRight:
        case PatrolLeft: {
            if (PenguinUnder(boss, penguinX)) {
                StartHover(boss);
                break;
            }
            if (boss.state == PatrolRight) {
                boss.x += PatrolStep;
                if (boss.x >= PatrolRightEnd) boss.state = PatrolLeft;
            } else {
                boss.x -= PatrolStep;
                if (boss.x <= PatrolLeftEnd) boss.state = PatrolRight;
            }
            if (PenguinUnder(boss, penguinX)) StartHover(boss);
            break;
        }
        case HoverStates + PatrolRight:
        case HoverStates + PatrolLeft:
            boss.step -= 1;
            if (boss.step <= 0) boss.state += HoverStates;
            break;
        case DiveStates + PatrolRight:
        case DiveStates + PatrolLeft:
            boss.y += DiveStep;
            if (boss.y >= DiveBottom) {
                boss.state += HoverStates;
                boss.step = 0;
            }
            break;
        case ClimbStates + PatrolRight:
        case ClimbStates + PatrolLeft:
            boss.y -= ClimbStep;
            if (boss.y <= FightY) {
                boss.y = FightY;
                boss.state -= ClimbStates;
            }
            boss.step += 1;
            if (boss.step % ClimbVolleyFrames == 0) {
                scene.SpawnEnemy(TruncToInt(boss.x + ClimbVolleyX), ClimbVolleyType, boss.side,
                                 TruncToInt(boss.y + ClimbVolleyY), 0);
            }
            break;
        default:
            break;
    }
}

void RockRow(GameActScene& scene, int side) {
    const int gap = RndUpTo(RockColumnCount - RockGapColumns);
    for (int column = 0; column < RockColumnCount; ++column) {
        if (column < gap || column >= gap + RockGapColumns) scene.SpawnRock(UnitSize * column, side);
    }
}

void WhaleFrame(GameActScene& scene) {
    WhaleStep(scene, *scene.rightBoss, scene.player->x);
    WhaleStep(scene, *scene.leftBoss, scene.player->leftX);

    const Boss& right = *scene.rightBoss;
    const Boss& left = *scene.leftBoss;
    const double share =
        (static_cast<double>(right.hp) + left.hp) / (static_cast<double>(right.maxHp) + left.maxHp);
    if (share > WeakShare || scene.frameCounter % RockTickFrames != 0) return;
    const int tick = (scene.frameCounter / RockTickFrames) % RockRowTicks;
    if (tick == RightRowTick) RockRow(scene, SideRight);
    if (tick == LeftRowTick) RockRow(scene, SideLeft);
}

}  // namespace

void GameActScene::UpdateBossFight() {
    if (rightBoss == nullptr || leftBoss == nullptr) return;
    rightBoss->update();
    leftBoss->update();

    if (rightBoss->y < FightY) {
        rightBoss->y += EntryStep;
        leftBoss->y += EntryStep;
        if (rightBoss->y >= FightY) {
            // The queen fish's state marks the bossTimer of its first fight frame; the whales start patrolling.
            if (rightBoss->kind == BossKindQueenFish) rightBoss->state = bossTimer + 1;
            if (rightBoss->kind == BossKindWhale) rightBoss->state = leftBoss->state = PatrolRight;
        }
    } else if (rightBoss->kind == BossKindQueenFish) {
        QueenFishFrame(*this);
    } else if (rightBoss->kind == BossKindKillerWhale) {
        KillerWhaleFrame(*this);
    } else if (rightBoss->kind == BossKindWhale) {
        WhaleFrame(*this);
    }
    bossTimer += 1;
}
