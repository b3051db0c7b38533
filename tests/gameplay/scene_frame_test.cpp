/*
 * Drives the action scene from construction through updates and draws to destruction, and checks
 * what shows on the outside: asset handles, public fields, returned scenes and screen pixels. The
 * fixture starts the kit, clears the shared key state and supplies a temporary folder; a test
 * writes the files it needs there before making a scene, because construction already reads them.
 * A derived fixture adds a two-coloured ice picture and a transparent layout, so that single
 * pixels tell how far the fields have scrolled. Files a test does not write are simply missing for
 * the scene, which has to run without them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/game_act_scene.h"
#include "gameplay/game_scene.h"
#include "kit/kit.h"
#include "menus/title_scene.h"
#include "scene_services/input.h"
#include "scene_services/settings_files.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/support/input_snapshot.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_files.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

using fixtures::Rgb;

// An evolution table whose rows all read power 7, reach 50 x 60 and speed 3.
std::string EvolutionTableText() {
    std::string text;
    for (int row = 0; row < 10; ++row) text += "7,50,60,3\n";
    return text;
}

// These 37 pictures and the five sounds below make up the 42 assets. The release test also uses
// the size of this array as a lower bound for the handles given out, so a picture added to the
// scene belongs here too.
const char* const PicturePaths[] = {
    "img/penguin1.png", "img/penguin2.png", "img/penguin3.png", "img/penguin4.png", "img/penguin5.png",
    "img/penguin6.png", "img/penguin7.png", "img/penguin8.png", "img/penguin9.png", "img/penguin10.png",
    "img/back.png", "img/atack.png", "img/attackEffect.png", "img/Boss_queenFish1.png", "img/Boss_queenFish2.png",
    "img/Boss_queenFish3.png", "img/Boss_killerWhale_1.png", "img/Boss_killerWhale_2.png",
    "img/Boss_killerWhale_3.png", "img/Boss_whale2.png", "img/Boss_whale4.png", "img/Boss_whale3.png",
    "img/rock.png", "img/button01.png", "img/button02.png", "img/button03.png", "img/button11.png",
    "img/button12.png", "img/button21.png", "img/button22.png", "img/button31.png", "img/button32.png",
    "img/buttonwaku.png", "img/black.png", "img/layout.png", "img/moji1.png", "img/moji2.png"};
// Kept in the order of handles 24-28, because the load test names a failing sound by pairing
// handles[23 + i] with SoundPaths[i].
const char* const SoundPaths[] = {"sound/clear.mp3", "sound/defeat.mp3", "sound/gaugemax.ogg", "sound/ban.mp3",
                                  "sound/stageloop.ogg"};

// Every handle of the asset table, in the table's order (pictures 1-23, sounds 24-28, pictures 29-42).
std::vector<int> AssetHandlesInTableOrder(const GameActScene& scene) {
    // The order is written out by hand and is what the load test compares against: 10 penguins, 3
    // single pictures, 9 boss pictures and the rock make 23, then come 5 sounds, then 9 option
    // pictures and 5 more singles, 42 in all.
    std::vector<int> handles(scene.penguinImages, scene.penguinImages + PenguinPictureCount);
    for (int handle : {scene.backImage, scene.attackImage, scene.attackEffectImage}) handles.push_back(handle);
    for (const int* kind : {scene.queenFishImages, scene.killerWhaleImages, scene.whaleImages}) {
        handles.insert(handles.end(), kind, kind + BossPictureCount);
    }
    for (int handle : {scene.rockImage, scene.clearSound, scene.defeatSound, scene.gaugeFullSound, scene.hitSound,
                       scene.stageMusic}) {
        handles.push_back(handle);
    }
    handles.insert(handles.end(), scene.formZeroOptionImages, scene.formZeroOptionImages + FormZeroOptionCount);
    for (const auto& formOptions : scene.evolvedOptionImages) {
        handles.insert(handles.end(), formOptions, formOptions + EvolvedOptionCount);
    }
    for (int handle : {scene.optionFrameImage, scene.clearBackdropImage, scene.layoutImage, scene.clearCaptionImage,
                       scene.digitsImage}) {
        handles.push_back(handle);
    }
    return handles;
}

class SceneFrameTest : public ::testing::Test {
protected:
    // The key arrays are globals that outlive a test, so they are cleared on both sides of it; a
    // key left down would otherwise reach the next scene's update.
    void SetUp() override {
        ASSERT_EQ(KitInit(), 0);
        ClearInput();
    }
    void TearDown() override {
        ClearInput();
        KitEnd();
    }

    // Has to run before the scene is made. The sounds are all WAV data whatever their extension
    // says, so the loader must go by content rather than by name.
    void WriteAllAssets() const {
        for (const char* path : PicturePaths) folder.WriteFile(path, fixtures::SolidPng(1, 1, 0xFFFFFFFF));
        for (const char* path : SoundPaths) folder.WriteFile(path, fixtures::MakeWav(480));
    }

    // Relative paths such as data/soundvol.txt resolve inside this folder, which is why tests can
    // remove files by the same path they wrote. As a member it exists before SetUp and outlasts
    // TearDown.
    TempFolder folder;
};

TEST_F(SceneFrameTest, ConstructionLoadsTheFortyTwoAssetsInTableOrder) {
    WriteAllAssets();
    GameActScene scene(1);
    const std::vector<int> handles = AssetHandlesInTableOrder(scene);
    ASSERT_EQ(handles.size(), 42u);
    // The kit hands out ever larger handles of each kind, so loading in table order gives rising sequences
    // of pictures and of sounds.
    constexpr size_t FirstSound = 23;
    constexpr size_t SoundCount = 5;
    // Starting from 0 also demands that the first handle of each kind is positive.
    int lastPicture = 0;
    int lastSound = 0;
    for (size_t i = 0; i < handles.size(); ++i) {
        const bool sound = i >= FirstSound && i < FirstSound + SoundCount;
        // Pictures and sounds are numbered separately, so each kind needs its own running maximum:
        // asset 24, the first sound, is compared with 0 and not with the handle of picture 23.
        int& last = sound ? lastSound : lastPicture;
        EXPECT_GT(handles[i], last) << "asset " << i + 1;
        last = handles[i];
    }
    // A rising handle alone does not show that the sound holds any samples; a positive length
    // does.
    for (int i = 0; i < 5; ++i) EXPECT_GT(SndGetLength(handles[23 + i]), 0) << SoundPaths[i];
}

TEST_F(SceneFrameTest, ConstructionReadsTheVolumesAndStartsTheStage) {
    struct Case {
        const char* name;
        const char* volumes;  // nullptr: no file
        int stage;
        int music, effect;
        bool gaugeFull;
    };
    const Case cases[] = {
        {"volumes from the file, stage 1", "50,80", 1, 50, 80, false},
        {"no volume file: full volume", nullptr, 1, 100, 100, false},
        {"stage 0 starts with a full gauge", "0,0", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one folder, so the file of the case before must go: without this the second
        // case would read 50,80 instead of falling back to 100. When there is no file the call
        // just fails, and its result is ignored.
        std::remove("data/soundvol.txt");
        if (c.volumes != nullptr) folder.WriteFile("data/soundvol.txt", c.volumes);
        // A new scene for each case, since the volumes are read during construction.
        GameActScene scene(c.stage);
        EXPECT_EQ(scene.musicVolume, c.music);
        EXPECT_EQ(scene.effectVolume, c.effect);
        EXPECT_EQ(scene.stageIndex, c.stage);
        ASSERT_NE(scene.player, nullptr);
        // Compares a truth value, so stages other than 0 are also checked for not starting with a
        // full gauge.
        EXPECT_EQ(scene.player->gauge == scene.player->gaugeMax, c.gaugeFull);
        EXPECT_EQ(scene.player->invincibleTimer, 30);
        // No stage file was written, so the end marker already stands in the first row.
        EXPECT_EQ(scene.script[0].time, ScriptEndTime);
        EXPECT_FALSE(scene.gameOver || scene.allCleared || scene.bossFight);
    }
}

TEST_F(SceneFrameTest, EscapeHandsANewTitleUpThroughTheHostInPlayAndDuringTheClear) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "during the clear sequence" : "in play");
        GameScene host(1);
        // The host makes its child during construction; the cast both proves its type and gives
        // access to stageCleared.
        auto* game = dynamic_cast<GameActScene*>(host.childScene);
        ASSERT_NE(game, nullptr);
        game->stageCleared = cleared;
        // KeyPrev still reads up, so this counts as a fresh press and not as a held key.
        KeyNow[VK_ESCAPE] = KeyDownBit;
        Scenes* next = host.update(nullptr);
        // Released again so that the second pass also starts with the key up.
        KeyNow[VK_ESCAPE] = 0;
        EXPECT_NE(dynamic_cast<TitleScene*>(next), nullptr);
        // The host must have let go of the game scene by the time it returns the title.
        EXPECT_EQ(host.childScene, nullptr);
        // The returned scene belongs to the caller.
        delete next;
    }
}

TEST_F(SceneFrameTest, EscapeHeldFromBeforeDoesNothing) {
    GameScene host(1);
    // Down in both the current and the previous snapshot means held, not pressed. The host then
    // returns itself, which stands for no change of scene, and keeps its child.
    KeyNow[VK_ESCAPE] = KeyPrev[VK_ESCAPE] = KeyDownBit;
    EXPECT_EQ(host.update(nullptr), &host);
    EXPECT_NE(host.childScene, nullptr);
}

TEST_F(SceneFrameTest, PlayingFrameUpdatesThePlayerFirstAndCountsTheFrame) {
    // Power 7 in every row means the check below holds whichever row the player takes.
    folder.WriteFile("data/evolution.txt", EvolutionTableText());
    GameActScene scene(1);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(scene.update(nullptr), &scene);
        EXPECT_EQ(scene.frameCounter, frame);
    }
    // Neither value is set by the test, so they show that the scene's update reached the player
    // and that the player read the table.
    EXPECT_TRUE(scene.player->evolutionLoaded);
    EXPECT_EQ(scene.player->attackPower, 7);
    // During the clear sequence update still returns the scene, but the frame counter stands still
    // at 3.
    scene.stageCleared = true;
    EXPECT_EQ(scene.update(nullptr), &scene);
    EXPECT_EQ(scene.frameCounter, 3);
}

// Every handle the kit gave out is checked, not only those the scene's fields hold at the end: a handle
// overwritten in its field before the release would stay loaded. Handles of each kind count up from 1, so a
// picture and a sound loaded afterwards bound what the scene was given.
TEST_F(SceneFrameTest, DestructionReleasesEveryPictureAndSoundTheSceneLoaded) {
    WriteAllAssets();
    folder.WriteFile("img/fish_1.png", fixtures::SolidPng(1, 1, 0xFFFFFFFF));
    folder.WriteFile("img/fish_2.png", fixtures::SolidPng(1, 1, 0xFFFFFFFF));
    // The line "4,fish" makes pair 4 out of img/fish_1.png and img/fish_2.png.
    folder.WriteFile("data/pictures.txt", "4,fish\n");
    auto scene = std::make_unique<GameActScene>(1);
    // Without a loaded pair the test would prove nothing about the pictures listed in the file.
    ASSERT_GT(scene->pictures[4].second, 0);
    // A boss fight with effects on the screen: everything goes with the scene.
    PutBosses(*scene, 128, 50, 200, 128, 50, 200);
    // Units put into the slots belong to the scene from here on; the test never deletes them.
    scene->effects[3] = new Effect(10, 10, SideRight, scene->attackEffectImage);
    scene->enemies[0] = new Enemy();
    scene->rocks[499] = new Brock(500, scene->rockImage);
    scene.reset();
    // Loaded only after the scene is gone, so these two handles are the first ones above
    // everything it was given.
    const int nextPicture = GfxLoadImage(PicturePaths[0], 0);
    const int nextSound = SndLoad(SoundPaths[0], SoundPlaysAtOnce, -1);
    // The scene's own pictures and the fish pair came before them.
    ASSERT_GT(nextPicture, static_cast<int>(std::size(PicturePaths)) + 2);
    // Together with the picture check this keeps the loops below from passing on nothing: at least
    // 37 + 2 pictures and 5 sounds must have been handed out before these two.
    ASSERT_GT(nextSound, static_cast<int>(std::size(SoundPaths)));
    // A size query answers -1 for a handle that is no longer loaded. The loop stops short of
    // nextPicture, which the test itself still holds.
    for (int handle = 1; handle < nextPicture; ++handle) {
        EXPECT_EQ(GfxGetImageSize(handle, nullptr, nullptr), -1) << "picture " << handle;
    }
    for (int handle = 1; handle < nextSound; ++handle) EXPECT_EQ(SndGetLength(handle), -1) << "sound " << handle;
}

// The ice picture is blue in its top half and green in its bottom half, so where the seam stands shows how
// far it has scrolled.
class FieldDrawTest : public SceneFrameTest {
protected:
    // Colours are written as RRGGBBAA, so the last FF means opaque and plain 0 is fully
    // transparent. Rgb turns them into the form GfxGetPixel returns.
    static constexpr uint32_t Blue = 0x0000FFFF;
    static constexpr uint32_t Green = 0x00FF00FF;
    static constexpr uint32_t LayoutMark = 0xFF0000FF;

    void SetUp() override {
        // The base comes first because it starts the kit; the pictures only have to exist before a
        // test makes its scene.
        SceneFrameTest::SetUp();
        folder.WriteFile("img/back.png", fixtures::MakePng(384, 640, [](int, int y) { return y < 320 ? Blue : Green; }));
        // A transparent layout with one red mark in the top-left corner.
        folder.WriteFile("img/layout.png", fixtures::MakePng(1000, 800, [](int x, int y) {
                             return x < 10 && y < 10 ? LayoutMark : 0u;
                         }));
    }
};

TEST_F(FieldDrawTest, GroundFieldsStripScrollingIceAndFrame) {
    GameActScene scene(1);
    struct Probe {
        const char* name;
        int x, y;
        int colour;
    };
    struct Case {
        const char* name;
        int frameCounter;
        std::vector<Probe> probes;
    };
    // The fields begin at y 50 and the ice moves 2 rows a frame. At frame 0 field row 319 is the
    // last blue one and row 320 the first green one. At frame 100 the picture has moved 200 rows,
    // so its rows 440-639 fill field rows 0-199 in green and its blue top row follows at field row
    // 200. At frame 320 it has moved 640 rows, its full height, and looks like frame 0.
    const Case cases[] = {
        {"frame 0: the picture from its top row",
         0,
         {{"left field top", 120, 50, Rgb(Blue)},
          {"left field below the seam", 120, 50 + 320, Rgb(Green)},
          {"right field above the seam", 600, 50 + 319, Rgb(Blue)},
          {"strip", 500, 300, GfxColor(100, 100, 100)},
          {"left band", 50, 300, 0},
          {"bottom band hides the spill", 300, 660, 0},
          {"right band", 950, 300, 0},
          {"top band", 300, 20, 0},
          {"layout mark", 5, 5, Rgb(LayoutMark)}}},
        {"frame 100: the bottom 200 rows on top",
         100,
         {{"left field top", 120, 50, Rgb(Green)},
          {"left field at the wrap", 120, 50 + 200, Rgb(Blue)},
          {"right field at the wrap", 880, 50 + 200, Rgb(Blue)},
          {"right field just above the wrap", 880, 50 + 199, Rgb(Green)}}},
        {"frame 320: a whole turn", 320, {{"left field top", 120, 50, Rgb(Blue)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One scene serves all cases, because the scroll position follows from this counter alone.
        scene.frameCounter = c.frameCounter;
        scene.player->invincibleTimer = 1;  // hidden penguins keep the probes on the ice
        scene.draw();
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(GfxGetPixel(probe.x, probe.y), probe.colour) << probe.name;
        }
    }
}

TEST_F(FieldDrawTest, AttackPictureShowsInTheTenDrawsAfterAnAttack) {
    // Red appears elsewhere only in the layout's corner, so a red pixel inside a field can only be
    // the attack picture.
    folder.WriteFile("img/atack.png", fixtures::SolidPng(4, 4, LayoutMark));
    GameActScene scene(1);
    scene.player->invincibleTimer = 1;
    // Attack places are relative to their field, whose left edge is at screen x 516 on the right
    // and 100 on the left.
    scene.rightAttackX = 100;
    scene.rightAttackY = 100;
    scene.leftAttackX = 200;
    scene.leftAttackY = 100;
    scene.attackRectWidth = 96;
    scene.attackRectHeight = 128;
    scene.attackShowTimer = 10;
    std::vector<bool> shown;
    // Eleven draws from a timer of 10: draws 0 to 9 show the picture and draw 10 does not, yet it
    // still counts down, which leaves the timer at -1.
    for (int draw = 0; draw < 11; ++draw) {
        scene.draw();
        // Each probe lies 50 pixels right of and below its attack place. That is inside the 96 x
        // 128 rectangle but far outside a 4 x 4 picture, so the picture has to be stretched to the
        // rectangle to be seen here.
        const bool right = GfxGetPixel(516 + 150, 50 + 150) == Rgb(LayoutMark);
        const bool left = GfxGetPixel(100 + 250, 50 + 150) == Rgb(LayoutMark);
        EXPECT_EQ(right, left) << "draw " << draw;
        shown.push_back(right);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, false}));
    EXPECT_EQ(scene.attackShowTimer, -1);
}

}  // namespace
