#include <initializer_list>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "units/boss.h"
#include "units/brock.h"
#include "units/effect.h"
#include "units/enemy.h"
#include "units/player.h"

namespace {

// The field background is this tall: the ice repeats every IceRepeatHeight rows, which at IceScrollPerFrame
// pixels a frame is every 320 frames.
constexpr int IceRepeatHeight = 640;
constexpr int IceScrollPerFrame = 2;

constexpr int FieldsRight = RightFieldScreenX + FieldWidth;
constexpr int FieldsBottom = FieldScreenY + FieldHeight;
// The strip between the fields belongs to neither.
constexpr int StripLeft = LeftFieldScreenX + FieldWidth;
constexpr int StripRight = RightFieldScreenX;

int White() { return GfxColor(255, 255, 255); }
int StripGrey() { return GfxColor(100, 100, 100); }

void DrawStrip() { GfxFillBox(StripLeft, FieldScreenY, StripRight, FieldsBottom, StripGrey(), 1); }

void ClipToWholeScreen(int width, int height) { GfxSetClipArea(0, 0, width, height); }

}  // namespace

int Black() { return GfxColor(0, 0, 0); }

void GameActScene::draw() {
    DrawGround();
    DrawIce();
    DrawUnits();
    if (bossFight) DrawBosses();
    if (stageCleared) {
        // Effects and the attack picture wait while the stage-clear sequence runs.
        DrawClearOverlay();
    } else {
        DrawEffects();
        DrawAttackPicture();
    }
    DrawFrame();
    DrawHud();
}

void GameActScene::DrawGround() {
    GfxFillBox(0, 0, width, height, Black(), 1);
    GfxFillBox(LeftFieldScreenX, FieldScreenY, FieldsRight, FieldsBottom, White(), 1);
    DrawStrip();
}

// The picture's bottom s rows go at the top of the field and its top rows below them, so the ice moves down
// with frameCounter and stands still while it does. The lower piece reaches below the field; the frame
// covers that.
void GameActScene::DrawIce() {
    const int s = (frameCounter * IceScrollPerFrame) % IceRepeatHeight;
    for (const int originX : {LeftFieldScreenX, RightFieldScreenX}) {
        GfxDrawImagePart(originX, FieldScreenY, 0, IceRepeatHeight - s, FieldWidth, s, backImage, 0, 0);
        GfxDrawImagePart(originX, FieldScreenY + s, 0, 0, FieldWidth, IceRepeatHeight - s, backImage, 0, 0);
    }
}

// Units are drawn unclipped; the frame covers whatever spills outside the fields.
void GameActScene::DrawUnits() {
    player->draw();
    for (Brock* rock : rocks) {
        if (rock != nullptr) rock->draw();
    }
    for (Enemy* enemy : enemies) {
        if (enemy != nullptr) enemy->draw();
    }
}

void GameActScene::DrawBosses() {
    if (rightBoss != nullptr) {
        GfxSetClipArea(RightFieldScreenX, FieldScreenY, FieldsRight, FieldsBottom);
        rightBoss->draw();
    }
    if (leftBoss != nullptr) {
        GfxSetClipArea(LeftFieldScreenX, FieldScreenY, StripLeft, FieldsBottom);
        leftBoss->draw();
    }
    ClipToWholeScreen(width, height);
}

void GameActScene::DrawEffects() {
    for (Effect* effect : effects) {
        if (effect != nullptr) effect->draw();
    }
}

// An attack shows in the 10 draws after it; the timer goes on below 0 and only values above 0 show.
void GameActScene::DrawAttackPicture() {
    const int before = attackShowTimer;
    --attackShowTimer;
    if (before <= 0) return;
    // Corners saturate: a reach from an edited evolution.txt may put them anywhere in int's range.
    auto drawRect = [this](int fieldScreenX, int attackX, int attackY) {
        const int left = SaturatingAdd(attackX, fieldScreenX);
        const int top = SaturatingAdd(attackY, FieldScreenY);
        GfxDrawImageStretched(left, top, SaturatingAdd(left, attackRectWidth), SaturatingAdd(top, attackRectHeight),
                              attackImage, 1);
    };
    GfxSetClipArea(RightFieldScreenX, FieldScreenY, FieldsRight, FieldsBottom);
    drawRect(RightFieldScreenX, rightAttackX, rightAttackY);
    GfxSetClipArea(LeftFieldScreenX, FieldScreenY, StripLeft, FieldsBottom);
    drawRect(LeftFieldScreenX, leftAttackX, leftAttackY);
    ClipToWholeScreen(width, height);
}

// Black borders around the fields, the strip again, then the layout picture over all of it.
void GameActScene::DrawFrame() {
    GfxFillBox(0, 0, width, FieldScreenY, Black(), 1);
    GfxFillBox(0, FieldsBottom, width, height, Black(), 1);
    GfxFillBox(0, 0, LeftFieldScreenX, height, Black(), 1);
    GfxFillBox(FieldsRight, 0, width, height, Black(), 1);
    DrawStrip();
    GfxDrawImage(0, 0, layoutImage, 1);
}
