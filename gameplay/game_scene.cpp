#include "gameplay/game_scene.h"

#include <cstdio>
#include <string>

#include "gameplay/game_act_scene.h"
#include "kit/kit.h"
#include "os/language.h"
#include "os/message_box.h"
#include "scene_services/game_watchers.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"

namespace {

// Every text the pause shows, in one place. The resume hint names the pause key.
constexpr const char* PauseTitle = TrLater("PAUSE");
constexpr const char* ResumeHint = TrLater("%s / Start : 再開");
constexpr const char* GiveUpHint = TrLater("Esc / Back : あきらめてタイトルへ");
constexpr const char* GiveUpPracticeHint = TrLater("Esc / Back : あきらめて練習メニューへ");

// No such face: the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* PauseFontFace = "Pause";
constexpr int DimAlpha = 128;
constexpr int PanelAlpha = 192;
constexpr int TitleSize = 64;
constexpr int HintSize = 24;
constexpr int PanelTop = 280;
constexpr int PanelHeight = 220;
constexpr int PanelMargin = 40;
constexpr int TitleY = PanelTop + 30;
constexpr int FirstHintY = TitleY + TitleSize + 30;
constexpr int HintSpacing = HintSize + 16;

// Fonts the kit makes for a face it does not know are fixed-pitch: ASCII takes half the size in width, other
// characters the whole size. The width in half-size columns.
int Columns(const char* text) {
    int columns = 0;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != 0; ++at) {
        if (*at < 0x80) {
            columns += 1;
        } else if ((*at & 0xC0) == 0xC0) {
            columns += 2;  // a character's lead byte; continuation bytes add nothing
        }
    }
    return columns;
}

int CentredX(const char* text, int size) { return (ScreenWidth - Columns(text) * size / 2) / 2; }

bool PausePressed() { return ActionPressed(ActionPause) || PadPressed(PausePadBit); }

// A practice starts as a new game does: its action scene is made the same way, then told how its run ends.
GameActScene* NewActScene(int stage, bool practice) {
    auto* play = new GameActScene(stage);
    play->practice = practice;
    return play;
}

void DrawCentred(const std::string& text, int y, int size, int font) {
    FontDrawFormat(CentredX(text.c_str(), size), y, GfxColor(255, 255, 255), font, "%s", text.c_str());
}

}  // namespace

Scenes* MakeGameScene(int stage) { return new GameScene(stage); }

Scenes* MakePracticeGameScene(int stage) { return new GameScene(stage, true); }

// The title leaves the default font at the menus' size and the action scene's texts rely on it.
Scenes* MakeGameOfReplay(int stage, bool practice) {
    TxtSetSize(MenuFontSize);
    return practice ? MakePracticeGameScene(stage) : MakeGameScene(stage);
}

GameScene::GameScene(int stage, bool practice) : GameScene(NewActScene(stage, practice)) {
    practice_ = practice;
    stage_ = stage;
    TellGameBegins(this, stage, practice);
}

GameScene::GameScene(Scenes* child) { childScene = child; }

Scenes* GameScene::update(Scenes*) {
    if (childScene == nullptr) {
        MessageBoxA(nullptr, Tr("ChildSceneがNULL"), Tr(ErrorBoxCaption), MB_OK);
        return nullptr;
    }
    if (paused_) {
        if (BackPressed()) return GiveUp();
        if (!PausePressed()) return this;
        Resume();
    } else if (childScene->Pausable() && (PausePressed() || KeyPressed(FocusLostKey))) {
        Pause();
        return this;
    }
    Scenes* next = childScene->update(this);
    if (next == childScene) return this;
    TellScreenLeaves(this);
    // The child leaves at once, before this frame's draw: a GameScene whose child ended draws nothing.
    delete childScene;
    childScene = next;
    // The game is over once it hands over to a title, or a practice to the practice menu, through this host
    // (Escape) or as its child.
    if (next == nullptr || IsTitleScene(next) || IsPracticeScene(next)) TellGameEnds(this, true);
    if (next == nullptr) {
        Scenes* successor = nextScene;
        nextScene = nullptr;
        return successor;
    }
    return this;
}

GameScene::~GameScene() {
    TellGameEnds(this, false);
    delete childScene;
    delete nextScene;
    FreePauseFonts();
}

void GameScene::draw() {
    if (childScene == nullptr) return;
    if (!paused_) {
        childScene->draw();
        return;
    }
    // The child's last frame is still in the back buffer: dimmed once, it stays as it is. Drawing the child
    // again would move what its drawing moves by itself (a hit boss shakes).
    if (overlayShown_) return;
    DrawPauseOverlay();
    overlayShown_ = true;
}

void GameScene::Pause() {
    paused_ = true;
    overlayShown_ = false;
    childScene->HoldForPause(true);
}

// The child is updated in the same frame. Keys held through the pause (an attack key, a direction) must not
// count as pressed in it: the player pressed them before the pause.
void GameScene::Resume() {
    paused_ = false;
    FreePauseFonts();
    childScene->HoldForPause(false);
    ForgetFreshPresses();
}

// As Escape in play: the game ends and a new title follows, or the practice menu after a practice.
Scenes* GameScene::GiveUp() {
    paused_ = false;
    FreePauseFonts();
    TellScreenLeaves(this);
    delete childScene;
    childScene = nullptr;
    TellGameEnds(this, true);
    delete nextScene;
    nextScene = nullptr;
    return practice_ ? MakePracticeSceneAfterRun(stage_, PracticeEnd::GivenUp, 0) : MakeTitleScene();
}

// A host stays long after its game: the title after it, and every game after that, are hosted inside it. So the
// pause's fonts live only while it is paused; kept, every host paused once would hold two of the kit's fonts
// for the rest of the session, and after a score of games the screens that follow would have none left.
void GameScene::FreePauseFonts() {
    FontDelete(titleFont_);
    FontDelete(hintFont_);
    titleFont_ = -1;
    hintFont_ = -1;
}

void GameScene::DrawPauseOverlay() {
    // The pause has fonts of its own: the default font's size is state the scenes rely on.
    if (titleFont_ < 0) titleFont_ = FontCreate(PauseFontFace, TitleSize, -1, -1, -1, -1, 0, -1, -1);
    if (hintFont_ < 0) hintFont_ = FontCreate(PauseFontFace, HintSize, -1, -1, -1, -1, 0, -1, -1);
    const int black = GfxColor(0, 0, 0);
    GfxSetClipArea(0, 0, ScreenWidth, ScreenHeight);
    GfxSetBlendMode(1, DimAlpha);
    GfxFillBox(0, 0, ScreenWidth, ScreenHeight, black, 1);
    GfxSetBlendMode(1, PanelAlpha);
    GfxFillBox(PanelMargin, PanelTop, ScreenWidth - PanelMargin, PanelTop + PanelHeight, black, 1);
    GfxSetBlendMode(0, 0);
    DrawCentred(Tr(PauseTitle), TitleY, TitleSize, titleFont_);
    char resume[128];
    std::snprintf(resume, sizeof resume, Tr(ResumeHint), KeyName(KeyBindings[ActionPause]).c_str());
    DrawCentred(resume, FirstHintY, HintSize, hintFont_);
    DrawCentred(Tr(practice_ ? GiveUpPracticeHint : GiveUpHint), FirstHintY + HintSpacing, HintSize, hintFont_);
}
