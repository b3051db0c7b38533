// floeward_autoplay <run> <replay file> [seed]: a scripted player that plays the shipped stages the way the game
// is played, from the title through every screen back to the title, and keeps the replay the game recorded.
// It reads the play state after each frame and sets the keys of the next one: it holds attack, evolves into
// the widest reach, steps toward the enemies and bosses of both fields at once, and steps out from under
// falling rocks and from the path of enemies coming at it. Runs:
//   stage0    the practice stage, cleared twice, then Escape;
//   gameover  stage 1 without dodging, until the last life is lost;
//   full      stages 1 to 3 through the results and the name entry, as far as it gets;
//   practice  the title's Practice, stage 0 from the practice menu, cleared once (back to the practice menu),
//             then Escape to the title;
//   copy      a recorded game's input played into the game again frame by frame from the same random state,
//             with one frame's left arrow flipped, and recorded anew: a copy of a run as a cheat re-forges it
//             (floeward_autoplay copy <replay file> <recorded game> <frame>).
// It runs headless and silent, as fast as it goes, from the repository root (or with FLOEWARD_DATA_DIR), and
// records into a temporary per-user folder so that the player's own replays and ranking are never touched.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "app/app.h"
#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "menus/game_over_scene.h"
#include "menus/practice_scene.h"
#include "menus/rank_scene.h"
#include "menus/result_scene.h"
#include "menus/title_scene.h"
#include "os/keyboard.h"
#include "os/messages.h"
#include "os/paths.h"
#include "replay/replay.h"
#include "replay/replay_session.h"
#include "replay/replay_store.h"
#include "scene_services/game_watchers.h"
#include "scene_services/input.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

enum class Run { Stage0, GameOver, Full, Practice, Copy };

// A run that goes wrong is given up (Escape) after this many frames: an hour of play.
constexpr int FrameLimit = 60 * 60 * 60;
// The practice run is left after this many clears.
constexpr int PracticeClears = 2;
// How far ahead the player looks at an enemy's path, in frames, and how wide a berth it gives it.
constexpr int LookAheadFrames = 24;
constexpr double EnemyMargin = 10.0;
// A rock this far above a penguin, over its column, is stepped away from before it arrives.
constexpr double RockWarningHeight = 140.0;
// Where the penguins like to stand: high enough for the reach to meet the bosses, low enough to see what comes.
constexpr double PreferredY = 300.0;
constexpr double BossFightY = 300.0;
constexpr double DangerY = 440.0;
// How far ahead the penguins look for a better spot, in steps, and what each step costs.
constexpr int PlanSteps = 12;
constexpr int DecisionFrames = 4;
constexpr double StepCost = 2.0;
// The forms it evolves into: from the start the second option (the long reach), then the first (the widest).
constexpr int FirstEvolutionChoice = 1;
constexpr int SecondEvolutionChoice = 0;

struct Player_ {
    Run run = Run::Full;
    int frames = 0;
    int practiceClears = 0;
    bool wasCleared = false;
    bool gameStarted = false;
    bool gameLeft = false;
    uint8_t keys[KeyboardStateSize] = {};
    uint8_t previous[KeyboardStateSize] = {};
};

Player_ bot;

Scenes* Deepest() {
    Scenes* scene = CurrentScene;
    while (scene != nullptr && scene->childScene != nullptr) scene = scene->childScene;
    return scene;
}

void Hold(int key) { bot.keys[key] = KeyDownBit; }
// Down in the next frame only if it was up in this one, so that every call makes a new press.
void Tap(int key) {
    if (bot.previous[key] == 0) bot.keys[key] = KeyDownBit;
}

struct Box {
    double x, y, w, h;
};

bool Overlap(const Box& a, const Box& b) { return BoxesOverlap(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h); }

// How bad it is for a penguin of one field to stand at (x, y) now, and how good for its attack.
double FieldScore(const GameActScene& game, int side, double x, double y, bool dodge) {
    const Player& player = *game.player;
    const Box penguin{x, y, UnitSize, UnitSize};
    double score = 0.0;
    const Box reach{x + UnitSize / 2.0 - player.attackWidth / 2.0, y - player.attackHeight,
                    static_cast<double>(player.attackWidth), static_cast<double>(player.attackHeight)};
    double nearest = 1e9;
    double nearestX = x;
    for (const Enemy* enemy : game.enemies) {
        if (enemy == nullptr || (enemy->side == SideRight) != (side == SideRight)) continue;
        if (Overlap(reach, {enemy->x, enemy->y, UnitSize, UnitSize})) score += 30.0;
        if (enemy->y < y && enemy->y > -UnitSize) {
            const double distance = std::fabs(enemy->x - x) + (y - enemy->y) * 0.3;
            if (distance < nearest) {
                nearest = distance;
                nearestX = enemy->x;
            }
        }
        if (!dodge || game.player->invincibleTimer > 2) continue;
        const double direction = enemy->heading + HalfPi;
        for (int ahead = 0; ahead <= LookAheadFrames; ahead += 3) {
            const Box path{enemy->x + std::cos(direction) * enemy->speed * ahead - EnemyMargin,
                           enemy->y + std::sin(direction) * enemy->speed * ahead - EnemyMargin,
                           UnitSize + 2 * EnemyMargin, UnitSize + 2 * EnemyMargin};
            if (Overlap(penguin, path)) {
                score -= 400.0 / (1 + ahead / 6);
                break;
            }
        }
    }
    score -= std::fabs(nearestX - x) * 0.2;
    for (const Boss* boss : {game.rightBoss, game.leftBoss}) {
        if (boss == nullptr || (boss->side == SideRight) != (side == SideRight)) continue;
        const Box body{boss->x, boss->y, BossWidth, BossHeight};
        if (Overlap(reach, body)) score += 60.0;
        score -= std::fabs(boss->x + BossWidth / 2.0 - (x + UnitSize / 2.0)) * 0.3;
        if (dodge && Overlap({x - 16, y - 40, UnitSize + 32, UnitSize + 80}, body)) score -= 600.0;
        // A whale dives on a penguin that stands wholly under it: the reach is wide enough to strike it from
        // beside its path.
        if (dodge && boss->kind == BossKindWhale && x + UnitSize > boss->x - 12 && x < boss->x + BossWidth + 12) {
            score -= 500.0;
        }
    }
    for (const Brock* rock : game.rocks) {
        if (rock == nullptr || !dodge) continue;
        const bool rightField = rock->x >= RockRightFieldFrom;
        if (rightField != (side == SideRight)) continue;
        const double rockX = rightField ? rock->x - RightFieldOffset : rock->x;
        const double overlap = std::min(rockX + UnitSize, x + UnitSize + 4) - std::max(rockX, x - 4);
        if (overlap <= 0) continue;
        // Under a rock, or soon to be: it pushes the penguin down toward the bottom, where it costs a life.
        // The more of the penguin stands in its column, the worse, so that stepping aside always pays.
        if (rock->y < y + UnitSize && y - rock->y < RockWarningHeight) {
            const double closeness = 1 - std::max(0.0, y - rock->y) / RockWarningHeight;
            score -= (overlap / (UnitSize + 8)) * (400.0 + 300.0 * closeness);
        }
    }
    const double wantedY = game.bossFight ? BossFightY : PreferredY;
    score -= std::fabs(y - wantedY) * 0.3;
    // The bottom of the field costs a life when a rock pushes a penguin past it.
    if (y > DangerY) score -= (y - DangerY) * 3.0;
    return score;
}

void PlayFrame(const GameActScene& game) {
    Hold('Z');
    const Player& player = *game.player;
    const bool dodge = bot.run != Run::GameOver;
    if (player.gauge >= player.gaugeMax && (player.form == 0 || IsFirstLevelForm(player.form))) {
        const int wanted = player.form == 0 ? FirstEvolutionChoice : SecondEvolutionChoice;
        if (game.evolutionChoice != wanted) {
            Tap('S');
        } else {
            Tap('C');
        }
    }
    if (!dodge) return;
    // Directions are chosen every few frames and held in between, as a player would.
    if (bot.frames % DecisionFrames != 0) {
        for (int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) bot.keys[key] = bot.previous[key];
        return;
    }
    // Each way is followed for up to PlanSteps steps, so that a gap a few steps off draws the penguins out
    // of a spot where every single step looks bad.
    const int step = std::max(1, static_cast<int>(player.speed));
    int bestX = 0;
    int bestY = 0;
    double best = -1e18;
    for (int dx : {0, -1, 1}) {
        for (int dy : {0, -1, 1}) {
            double wayBest = -1e18;
            for (int steps = 1; steps <= PlanSteps; ++steps) {
                const int move = steps * step;
                const double x = std::clamp(player.x + dx * move, 0.0, double(FieldWidth - UnitSize));
                const double y = std::clamp(player.y + dy * move, 0.0, double(FieldHeight - UnitSize - 1));
                const double leftX = std::clamp(double(player.leftX - dx * move), 0.0, double(FieldWidth - UnitSize));
                const double leftY =
                    std::clamp(double(player.leftY + dy * move), 0.0, double(FieldHeight - UnitSize - 1));
                const double score = FieldScore(game, SideRight, x, y, dodge) +
                                     FieldScore(game, SideLeft, leftX, leftY, dodge) - steps * StepCost;
                wayBest = std::max(wayBest, score);
                if (dx == 0 && dy == 0) break;
            }
            if (wayBest > best + 0.5) {
                best = wayBest;
                bestX = dx;
                bestY = dy;
            }
        }
    }
    if (bestX > 0) Hold(VK_RIGHT);
    if (bestX < 0) Hold(VK_LEFT);
    if (bestY > 0) Hold(VK_DOWN);
    if (bestY < 0) Hold(VK_UP);
}

void ChooseKeys() {
    Scenes* scene = Deepest();

    if (auto* title = dynamic_cast<TitleScene*>(scene)) {
        if (!title->loaded) return;
        if (!bot.gameStarted && bot.run == Run::Practice) {
            // Practice is the row under Start.
            Tap(title->cursor == TitleItemPractice ? VK_RETURN : VK_DOWN);
            return;
        }
        if (!bot.gameStarted) {
            if (bot.run == Run::Stage0) Hold('D');
            Tap(VK_RETURN);
            bot.gameStarted = true;
        } else {
            // Back on the title after the game: Exit ends the program.
            if (title->cursor != TitleItemExit) {
                Tap(VK_UP);
            } else {
                Tap('Z');
            }
        }
        return;
    }
    if (auto* game = dynamic_cast<GameActScene*>(scene)) {
        ++bot.frames;
        if (game->stageCleared && !bot.wasCleared && game->stageIndex == PracticeStage) ++bot.practiceClears;
        bot.wasCleared = game->stageCleared;
        if (bot.frames > FrameLimit || (bot.run == Run::Stage0 && bot.practiceClears >= PracticeClears &&
                                        game->clearCounter > 200)) {
            Tap(VK_ESCAPE);
            return;
        }
        if (game->stageCleared) {
            if (game->clearCounter > 200) Tap('Z');
            return;
        }
        PlayFrame(*game);
        return;
    }
    // The practice menu opens on stage 0; back from the practice (it has played frames), Escape leads to the
    // title. The menu is still current in the frame that starts the practice, which must not see Escape.
    if (dynamic_cast<PracticeScene*>(scene) != nullptr) {
        Tap(bot.frames > 0 ? VK_ESCAPE : VK_RETURN);
        bot.gameStarted = true;
        return;
    }
    // The game-over screen, the results, the name entry (saved as "AAA") and the ranking all go on with Z.
    if (auto* result = dynamic_cast<ResultScene*>(scene)) {
        if (result->state == ResultWaiting || result->rollCounter > RollFramesBeforeLeaving + 10) Tap('Z');
        return;
    }
    if (dynamic_cast<GameOverScene*>(scene) != nullptr || dynamic_cast<RankScene*>(scene) != nullptr) Tap('Z');
}

// The copy run's input: told before the recording, it puts the recorded game's input in place of the bot's
// in every frame of the game, and the recorded game's random state and keys before the start in place of the
// game's own at its first frame.
class CopiedInput : public GameWatcher {
public:
    Replay source;
    uint32_t flippedFrame = 0;

    void GameBegins(const Scenes*, int, bool) override {
        playing_ = true;
        frame_ = 0;
        next_ = 0;
    }
    void GameEnds(const Scenes*, bool) override { playing_ = false; }
    bool InputTaken() override {
        if (!playing_) return true;
        if (frame_ == 0) {
            RndSetState(source.random);
            std::memset(KeyPrev, 0, sizeof KeyPrev);
            for (const int key : source.keysDownAtStart) KeyPrev[key] = KeyDownBit;
            PadPrev = static_cast<int>(source.padAtStart);
            std::memcpy(keysDown_, KeyPrev, sizeof keysDown_);
            pad_ = source.padAtStart;
        }
        ++frame_;
        while (next_ < source.input.size() && source.input[next_].frame == frame_) {
            const ReplayInputEvent& event = source.input[next_++];
            if (event.key == ReplayPadEvent) {
                pad_ = event.pad;
            } else {
                keysDown_[event.key] ^= KeyDownBit;
            }
        }
        std::memcpy(KeyNow, keysDown_, sizeof KeyNow);
        PadNow = static_cast<int>(pad_);
        if (frame_ == flippedFrame) KeyNow[VK_LEFT] ^= KeyDownBit;
        return true;
    }

private:
    bool playing_ = false;
    uint32_t frame_ = 0;
    size_t next_ = 0;
    uint8_t keysDown_[KeyboardStateSize] = {};
    uint32_t pad_ = 0;
};
CopiedInput copiedInput;

int PlayNextFrame() {
    GfxDropFrame();
    std::memcpy(bot.previous, bot.keys, sizeof bot.keys);
    std::memset(bot.keys, 0, sizeof bot.keys);
    ChooseKeys();
    UseScriptedKeyboard(bot.keys);
    return 0;
}

bool ParseRun(const char* name, Run& run) {
    if (std::strcmp(name, "stage0") == 0) run = Run::Stage0;
    else if (std::strcmp(name, "gameover") == 0) run = Run::GameOver;
    else if (std::strcmp(name, "full") == 0) run = Run::Full;
    else if (std::strcmp(name, "practice") == 0) run = Run::Practice;
    else if (std::strcmp(name, "copy") == 0) run = Run::Copy;
    else return false;
    return true;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc != 3 && argc != 4 && argc != 5) || !ParseRun(argv[1], bot.run) || (bot.run == Run::Copy) != (argc == 5)) {
        std::fprintf(stderr,
                     "usage: floeward_autoplay stage0|gameover|full|practice <replay file> [seed]\n"
                     "       floeward_autoplay copy <replay file> <recorded game> <frame>\n");
        return 2;
    }
    if (bot.run == Run::Copy) {
        if (const std::string why = DecodeReplay(ReadBytes(argv[3]), copiedInput.source); !why.empty()) {
            std::fprintf(stderr, "floeward_autoplay: %s: %s\n", argv[3], why.c_str());
            return 1;
        }
        copiedInput.flippedFrame = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
        AddGameWatcher(&copiedInput);
    }
    std::string userFolder = (std::filesystem::temp_directory_path() / "floeward-autoplay-XXXXXX").string();
    if (mkdtemp(userFolder.data()) == nullptr) {
        std::perror("floeward_autoplay: cannot make a temporary folder");
        return 1;
    }
    // The scratch per-user folder goes however the run ends.
    struct RemovedOnReturn {
        const std::string& folder;
        ~RemovedOnReturn() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removeUserFolder{userFolder};
    setenv("XDG_DATA_HOME", userFolder.c_str(), 1);
    if (!FindGameFiles("")) return 1;

    Options options;
    options.check = true;  // headless and silent, as fast as it goes
    options.seed = argc == 4 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    if (bot.run == Run::Copy) bot.run = Run::Full;  // the title and the screens after the game as a whole game's
    const uint8_t noKeys[KeyboardStateSize] = {};
    UseScriptedKeyboard(noKeys);
    PresentFrame = PlayNextFrame;
    RecordGames(true);
    RunApp(options, MakeTitleScene);
    RecordGames(false);
    PresentFrame = GfxPresent;
    UseScriptedKeyboard(nullptr);

    int status = 1;
    for (const std::string& name : ListUserFolder(ReplayFolder)) {
        const std::string bytes = ReadBytes(UserFilePath(std::string(ReplayFolder) + "/" + name));
        Replay replay;
        if (!DecodeReplay(bytes, replay).empty()) continue;
        std::ofstream(argv[2], std::ios::binary) << bytes;
        std::printf("%s: %zu bytes, from stage %d: %s; cleared:", argv[2], bytes.size(), replay.stage,
                    ReplayOutcomeText(replay.outcome, replay.practice).c_str());
        for (const ReplayClearedStage& stage : replay.outcome.cleared) std::printf(" %d", stage.stage);
        std::printf("\n");
        status = 0;
    }
    return status;
}
