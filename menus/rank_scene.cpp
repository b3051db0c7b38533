#include "menus/rank_scene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "menus/press_hint.h"
#include "os/language.h"
#include "scene_services/input.h"
#include "scene_services/server_protocol.h"
#include "scene_services/scene_makers.h"
#include "scene_services/settings_files.h"
#include "scene_services/time_texts.h"

namespace {

// Character value k wears "img/penguin<k + 1>.png".
constexpr const char* CharacterPicturePattern = "img/penguin%d.png";
constexpr int PicturePathCapacity = 32;
// No installed face carries this name; the kit substitutes a fixed-pitch face of the same size.
constexpr const char* BigFontFace = "BigFont";
constexpr int BigFontSize = 96;

constexpr int HeadingY = 80;
constexpr int NameHeadingX = 40;
constexpr int CharacterHeadingX = 280;
constexpr int TimeX = 650;
constexpr int FirstRowY = 200;
constexpr int RowSpacing = 100;
// Each row's rank stands left of its name in the big font, in a paler colour than the name.
constexpr int RankNumberX = 8;
constexpr int NameX = 80;
constexpr int CharacterX = 400;
constexpr int CharacterDropY = 20;
// A row whose run is kept in the replays is marked right of its name, in the default font (32, as the title
// leaves it); a refusal to watch one stands under the rows.
constexpr int ReplayMarkX = 236;
constexpr int ReplayMarkDropY = 40;
constexpr int RefusalY = FirstRowY + RowSpacing * RankingRowCount;
// The sum of the player's best stages, what a run of them all would take, stands under the rows right of where
// a refusal would, in a font of its own: the default font's size is what the screen before left.
constexpr const char* BestStagesFontFace = "BestStagesFont";
constexpr int BestStagesFontSize = 28;
constexpr int BestStagesX = 600;
constexpr int BestStagesY = RefusalY;
// The World page: ten rows in the default font under the big heading, and the page key's line at the top.
constexpr int WorldRowSpacing = 45;
constexpr int WorldRankX = 80;
constexpr int WorldNameX = 200;
constexpr int WorldTimeX = 400;
constexpr int WorldNoticeY = FirstRowY + WorldRowSpacing * WorldTopCount + 10;
constexpr int PageHintX = 560;
constexpr int PageHintY = 16;
// The World page's hint names two pages: it starts further left.
constexpr int BoardHintX = 300;

constexpr int PendingTimeX = 250;
constexpr int PendingTimeY = 150;
constexpr int LettersY = 300;
constexpr int LetterX[RankingNameLength] = {460, 530, 600};
// The letter being chosen stands out in yellow over a bar of its width.
constexpr int LetterWidth = 48;
constexpr int CursorBarY = LettersY + 100;
constexpr int CursorBarHeight = 6;

int White() { return GfxColor(255, 255, 255); }
int Yellow() { return GfxColor(255, 255, 0); }
int Pale() { return GfxColor(160, 190, 230); }

constexpr int LetterCount = 'Z' - 'A' + 1;

char StepLetter(char letter, int step) {
    return static_cast<char>('A' + WrapCursor(letter - 'A' + step, LetterCount));
}

}  // namespace

Scenes* MakeRankingScene(int chosenRow) {
    auto* table = new RankScene();
    table->OfferReplays(chosenRow);
    table->offersWorld = true;
    return table;
}

Scenes* MakeWorldRankingScene(int board, int chosenRow) {
    auto* table = new RankScene();
    table->OfferReplays(0);
    table->offersWorld = true;
    table->ShowWorld(true, board, chosenRow);
    return table;
}

Scenes* MakeNameEntryScene(int totalFrames, int characterValue) { return new RankScene(totalFrames, characterValue); }

RankScene::RankScene() : RankScene(RankTableMode, NoCharacter) {}

RankScene::RankScene(int totalFrames, int characterValue) {
    LoadRanking();
    background = GfxLoadImage(RollPicturePath, 0);
    for (int character = 0; character < RankingCharacterCount; ++character) {
        char path[PicturePathCapacity];
        std::snprintf(path, sizeof path, CharacterPicturePattern, character + 1);
        characterPictures[character] = GfxLoadImage(path, 0);
    }
    pendingTime = totalFrames;
    pendingCharacterValue = characterValue;
    bigFont = FontCreate(BigFontFace, BigFontSize, -1, -1, -1, -1, 0, -1, -1);
    bestStagesFont = FontCreate(BestStagesFontFace, BestStagesFontSize, -1, -1, -1, -1, 0, -1, -1);
}

RankScene::~RankScene() {
    GfxFreeAllImages(0);
    FontDelete(bigFont);
    FontDelete(bestStagesFont);
}

void RankScene::LoadRanking() {
    rows = ReadRankingFile();
    bestStagesSum = SumOfBestStages(ReadStageBestsFile());
}

void RankScene::OfferReplays(int row) {
    offersReplays = false;
    for (int at = 0; at < RankingRowCount; ++at) {
        rowHasReplay[at] = rows.times[at] != EmptyRankingTime && RankingRowHasReplay(rows.names[at], rows.times[at]);
        offersReplays = offersReplays || rowHasReplay[at];
    }
    chosenRow = WrapCursor(row, RankingRowCount);
}

void RankScene::ShowWorld(bool shown, int board, int row) {
    worldShown = shown;
    worldBoard = std::clamp(board, 0, RankingBoardCount - 1);
    worldRow = row;
    fetchingRun = false;
    replayRefused = false;
    if (shown) AskForWorldTopTen(worldBoard);
    world = WorldTopTenNow();
}

void RankScene::InsertRanking() { rows = SaveRankingRow(pendingTime, letters, pendingCharacterValue); }

Scenes* RankScene::update(Scenes*) {
    if (InNameEntry()) {
        UpdateNameEntry();
        return this;
    }
    return UpdateTable();
}

// The Z that saved the name is still held when the table comes up; only a new press leaves.
Scenes* RankScene::UpdateTable() {
    if (BackPressed()) return MakeTitleScene();
    if (worldShown) return UpdateWorld();
    if (offersWorld && ActionPressed(ActionRight)) {
        ShowWorld(true);
        return this;
    }
    if (offersReplays) {
        const int before = chosenRow;
        if (ActionPressed(ActionUp)) chosenRow = WrapCursor(chosenRow - 1, RankingRowCount);
        if (ActionPressed(ActionDown)) chosenRow = WrapCursor(chosenRow + 1, RankingRowCount);
        if (chosenRow != before) replayRefused = false;
        if (MenuConfirmPressed() && rowHasReplay[chosenRow]) {
            Scenes* watching = MakeWatchRankingRowScene(rows.names[chosenRow], rows.times[chosenRow], chosenRow);
            if (watching != nullptr) return watching;
            replayRefused = true;
            return this;
        }
    }
    if (MenuConfirmPressed()) return MakeTitleScene();
    return this;
}

Scenes* RankScene::UpdateWorld() {
    world = WorldTopTenNow();
    if (fetchingRun) return WatchFetchedRun();
    if (ActionPressed(ActionLeft)) {
        ShowWorld(worldBoard > 0, worldBoard - 1);
        return this;
    }
    if (ActionPressed(ActionRight) && worldBoard + 1 < RankingBoardCount) {
        ShowWorld(true, worldBoard + 1);
        return this;
    }
    const int count = static_cast<int>(world.rows.size());
    if (count == 0) return MenuConfirmPressed() ? MakeTitleScene() : this;
    // The row come back to may be gone from a top ten fetched anew.
    worldRow = std::clamp(worldRow, 0, count - 1);
    const int before = worldRow;
    if (ActionPressed(ActionUp)) worldRow = WrapCursor(worldRow - 1, count);
    if (ActionPressed(ActionDown)) worldRow = WrapCursor(worldRow + 1, count);
    if (worldRow != before) replayRefused = false;
    if (MenuConfirmPressed()) {
        AskForWorldRun(world.rows[static_cast<size_t>(worldRow)].id);
        fetchingRun = true;
        replayRefused = false;
    }
    return this;
}

// The fetch goes on while the page stands; Escape has already been heard (it leads to the title).
Scenes* RankScene::WatchFetchedRun() {
    const WorldRunFetch fetch = WorldRunNow();
    if (fetch.state == WorldRunState::Loading) return this;
    fetchingRun = false;
    if (fetch.state == WorldRunState::Ready) {
        if (Scenes* watching = MakeWatchWorldRunScene(fetch.path, worldBoard, worldRow)) return watching;
    }
    replayRefused = true;
    return this;
}

// Each step on its own press, in this order, so an arrow and Z in one frame save the name with the arrow's
// change. The pad's directions and attack do what the arrows and Z do; Return does nothing here, and there is
// no way out without saving (leaving would lose the row).
void RankScene::UpdateNameEntry() {
    if (ActionPressed(ActionUp)) letters[cursor] = StepLetter(letters[cursor], -1);
    if (ActionPressed(ActionDown)) letters[cursor] = StepLetter(letters[cursor], +1);
    if (ActionPressed(ActionRight)) cursor = WrapCursor(cursor + 1, RankingNameLength);
    if (ActionPressed(ActionLeft)) cursor = WrapCursor(cursor - 1, RankingNameLength);
    if (ActionPressed(ActionAttack)) {
        InsertRanking();
        pendingTime = RankTableMode;
    }
}

void RankScene::draw() {
    GfxDrawImage(0, 0, background, 0);
    if (InNameEntry()) {
        DrawNameEntry();
        hint.Draw(NameEntryHint(), White());
        return;
    }
    if (offersWorld) {
        const std::string pages = worldShown ? WorldBoardHint(worldBoard) : RankingPageHint();
        TxtDraw(worldShown ? BoardHintX : PageHintX, PageHintY, pages.c_str(), White(), 0);
    }
    if (worldShown) {
        DrawWorld();
        hint.Draw(world.rows.empty() ? ToTitleHint() : RankingRowHint(true), White());
    } else {
        DrawTable();
        hint.Draw(offersReplays ? RankingRowHint(rowHasReplay[chosenRow]) : ToTitleHint(), White());
    }
}

void RankScene::DrawWorld() const {
    const int white = White();
    FontDrawFormat(NameHeadingX, HeadingY, white, bigFont, "%s", Tr("世界ランキング"));
    TxtDraw(NameHeadingX, PageHintY, WorldBoardName(worldBoard), Yellow(), 0);
    const char* notice = nullptr;
    switch (world.state) {
    case WorldListState::Off: notice = Tr("世界ランキングはオフです (Config で変えられます)"); break;
    case WorldListState::Loading: notice = "..."; break;
    case WorldListState::Offline: notice = Tr("世界ランキングのサーバーにつながりません"); break;
    case WorldListState::Shown:
        if (world.rows.empty()) notice = Tr("まだ記録がありません");
        break;
    }
    if (notice != nullptr) TxtDraw(WorldRankX, FirstRowY, notice, white, 0);
    for (size_t at = 0; at < world.rows.size(); ++at) {
        const WorldRow& row = world.rows[at];
        const int y = FirstRowY + WorldRowSpacing * static_cast<int>(at);
        const int colour = static_cast<int>(at) == worldRow ? Yellow() : white;
        TxtDrawFormat(WorldRankX, y, colour, "%d", row.rank);
        TxtDraw(WorldNameX, y, row.name.c_str(), colour, 0);
        TxtDraw(WorldTimeX, y, RankingTimeText(row.frames).c_str(), colour, 0);
    }
    if (fetchingRun) {
        TxtDraw(WorldRankX, WorldNoticeY, Tr("リプレイを取り寄せています..."), white, 0);
    } else if (replayRefused) {
        TxtDraw(WorldRankX, WorldNoticeY, Tr("この記録のリプレイは見られません"), GfxColor(255, 96, 96), 0);
    } else if (const int waiting = WorldSendingNow().waiting; waiting > 0) {
        TxtDrawFormat(WorldRankX, WorldNoticeY, white, Tr("送信を待つ記録: %d"), waiting);
    }
}

void RankScene::DrawTable() const {
    const int white = White();
    FontDrawFormat(NameHeadingX, HeadingY, white, bigFont, "%s", Tr("名前"));
    FontDrawFormat(CharacterHeadingX, HeadingY, white, bigFont, "%s", Tr("キャラ"));
    FontDrawFormat(TimeX, HeadingY, white, bigFont, "%s", Tr("タイム"));
    for (int row = 0; row < RankingRowCount; ++row) {
        const int y = FirstRowY + RowSpacing * row;
        const bool chosen = offersReplays && row == chosenRow;
        FontDrawFormat(RankNumberX, y, Pale(), bigFont, "%d", row + 1);
        if (rowHasReplay[row]) TxtDraw(ReplayMarkX, y + ReplayMarkDropY, "▶", chosen ? Yellow() : white, 0);
        FontDrawFormat(NameX, y, chosen ? Yellow() : white, bigFont, "%s", rows.names[row]);
        FontDrawFormat(TimeX, y, white, bigFont, "%s", RankingTimeText(rows.times[row]).c_str());
        const int character = rows.characterValues[row];
        if (character >= 0 && character < RankingCharacterCount) {
            GfxDrawImage(CharacterX, y + CharacterDropY, characterPictures[character], 1);
        }
    }
    if (replayRefused) TxtDraw(NameX, RefusalY, Tr("この記録のリプレイは見られません"), GfxColor(255, 96, 96), 0);
    FontDrawFormat(BestStagesX, BestStagesY, Pale(), bestStagesFont, Tr("ベスト区間の合計 %s"),
                   RankingTimeText(bestStagesSum).c_str());
}

void RankScene::DrawNameEntry() {
    const int white = White();
    FontDrawFormat(PendingTimeX, PendingTimeY, white, bigFont, Tr("TIME:%s"), RankingTimeText(pendingTime).c_str());
    for (int letter = 0; letter < RankingNameLength; ++letter) {
        FontDrawFormat(LetterX[letter], LettersY, letter == cursor ? Yellow() : white, bigFont, "%c", letters[letter]);
    }
    GfxFillBox(LetterX[cursor], CursorBarY, LetterX[cursor] + LetterWidth, CursorBarY + CursorBarHeight, Yellow(), 1);
}

void RankScene::Digest(StateDigest& state) const {
    state.Add(pendingTime);
    state.Add(cursor);
    for (char letter : letters) state.Add(letter);
}

void RankScene::ReportProgress(GameProgress& progress) const {
    progress.screen = GameProgress::Screen::Ranking;
    progress.rankLetters = letters;
}
