/*
 * Shows the saved replays as a paged table and lets the player watch one or export it as a video.
 * The constructor lists the files and hands their paths to a ReplaySummaries, whose entries share
 * their index with the list and may not be ready yet, so rows are drawn from whatever is known at
 * that frame. The update moves the cursor and returns the scene to go on with: itself, the title
 * or a viewer. Watching and exporting put a replay they cannot use into one refusal line, which
 * stays until the cursor moves or an export begins.
 */
#include "replay_screens/replay_list_scene.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>
#include <utility>

#include "kit/kit.h"
#include "menus/menu_rows.h"
#include "os/keyboard.h"
#include "os/language.h"
#include "replay/replay_file.h"
#include "replay_screens/replay_viewer.h"
#include "scene_services/input.h"
#include "scene_services/scene_makers.h"

namespace {

// No such face: the kit takes its fixed-pitch Gothic substitute, which has the Japanese glyphs.
constexpr const char* ListFontFace = "ReplayList";
constexpr int TitleSize = 32;
constexpr int RowSize = 22;
constexpr int TitleX = 40;
constexpr int TitleY = 30;
constexpr int PageX = 860;
constexpr int RowX = 40;
// The columns of a row: the date and time take 19 characters of 11 pixels; the length stands right-aligned
// before the name.
constexpr int WhatX = 270;
constexpr int LengthRight = 820;
constexpr int NameX = 850;
constexpr int FirstRowY = 100;
// From FirstRowY, the thirteenth row starts at 100 + 12 * 42 = 604 and a fourteenth would start at
// 646, below RefusalY, so a page has room for at most 13 rows.
constexpr int RowSpacing = 42;
constexpr int CursorMarkX = 16;
// Above the keys' lines.
constexpr int RefusalY = 640;
constexpr int ExportKeysY = 677;
constexpr int ChooseKeysY = 715;
constexpr int KeysX = 20;  // as the foot's line stands
constexpr int TextCapacity = 256;

int White() { return GfxColor(255, 255, 255); }

std::string DateText(const ListedReplay& listed) {
    // Only a name the game made itself carries a moment; any other file is listed under its file
    // name.
    if (!listed.name) return PrintableText(listed.fileName);
    char text[32] = "";
    std::tm local{};
    if (localtime_r(&listed.name->startedAt, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

std::string StageText(int stage) {
    if (stage == PracticeStage) return Tr("練習ステージ");
    char text[TextCapacity];
    // The translated text is itself the format, so each translation has to keep one %d for the
    // stage.
    std::snprintf(text, sizeof text, Tr("ステージ%d"), stage);
    return text;
}

const char* EndingText(ReplayEnding ending) {
    switch (ending) {
        case ReplayEnding::Escape:
            return Tr("中断 (Esc)");
        case ReplayEnding::GameOver:
            return Tr("ゲームオーバー");
        case ReplayEnding::AllCleared:
            return Tr("クリア");
        case ReplayEnding::Closed:
            // Leaves the switch for the return below it, which also answers a value that is none
            // of the named endings.
            break;
    }
    return Tr("ウィンドウを閉じた");
}

// Two lines of keys: choosing and paging above, watching and leaving at the foot (PressHint).
std::string ChooseKeysHint() {
    const std::string choose = UpDownNames();
    // The names are looked up from the bindings at each call, so the hint follows keys that were
    // rebound.
    const std::string page = KeyName(KeyBindings[ActionLeft]) + "/" + KeyName(KeyBindings[ActionRight]) + " / " +
                             KeyName(VK_PRIOR) + "/" + KeyName(VK_NEXT) + " / LB/RB";
    char text[TextCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 選ぶ  %s : ページ"), choose.c_str(), page.c_str());
    return text;
}

std::string ExportKeysHint() {
    char text[TextCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 動画に書き出す"), ActionKeyNames(ActionEvolve).c_str());
    return text;
}

std::string WatchKeysHint() {
    char text[TextCapacity];
    std::snprintf(text, sizeof text, Tr("%s : 見る  Esc / Back : タイトルへ"), ConfirmKeyNames(true).c_str());
    return text;
}

}  // namespace

Scenes* MakeReplayListScene() { return new ReplayListScene(); }

// A row is in one of three states. Without a summary it shows "..." beside its date; with one that
// WatchRefusal turns down it gives the reason and leaves length and name empty; otherwise it tells
// the last stage, the ending and the play time. The name is filled only when the file name carries
// a ranking row.
ReplayRowColumns ReplayRow(const ListedReplay& listed, const std::optional<ReplaySummary>& summary) {
    ReplayRowColumns row{DateText(listed), "", "", ""};
    if (!summary) {
        row.what = "...";
        return row;
    }
    const std::string refusal = WatchRefusal(summary->problem, summary->playVersion);
    if (!refusal.empty()) {
        row.what = std::string(Tr("見られません")) + ": " + refusal;
        return row;
    }
    const ReplayOutcome& outcome = summary->outcome;
    if (summary->practice) row.what = std::string(Tr("練習")) + " ";
    row.what += StageText(summary->lastStage) + " " + EndingText(outcome.ending);
    row.length = PlayTimeText(outcome.frameCount);
    if (listed.name && listed.name->ranking) row.name = listed.name->ranking->name;
    return row;
}

ReplayListScene::ReplayListScene(const std::string& chosenFileName) : listed_(ListReplays()) {
    std::vector<std::string> paths;
    for (const ListedReplay& listed : listed_) paths.push_back(ListedReplayPath(listed));
    // The paths go in the order of listed_, so index N means the same replay in both; reordering
    // or removing entries in one alone would show one replay's summary beside another's date.
    summaries_ = std::make_unique<ReplaySummaries>(std::move(paths));
    const auto chosen = std::find_if(listed_.begin(), listed_.end(),
                                     [&](const ListedReplay& listed) { return listed.fileName == chosenFileName; });
    // A file that is no longer in the folder, or no name given, leaves the cursor at its starting
    // place.
    if (chosen != listed_.end()) cursor_ = static_cast<int>(chosen - listed_.begin());
}

ReplayListScene::~ReplayListScene() {
    FontDelete(titleFont_);
    FontDelete(rowFont_);
}

Scenes* ReplayListScene::update(Scenes*) {
    // While a video is being made the panel takes the keys: Back cancels the export, not the list.
    if (exportPanel_.Shown()) {
        exportPanel_.Update();
        return this;
    }
    if (BackPressed()) return MakeTitleScene();
    // Must come before the cursor code: with no rows, MoveCursor would take a remainder by zero
    // and Watch would index an empty list.
    if (listed_.empty()) return this;
    const int before = cursor_;
    // Up and down in the same frame cancel out, as on the title.
    MoveCursor((ActionPressed(ActionDown) ? 1 : 0) - (ActionPressed(ActionUp) ? 1 : 0));
    const bool nextPage = ActionPressed(ActionRight) || KeyPressed(VK_NEXT) || PadPressed(RightShoulderPadBit);
    const bool previousPage = ActionPressed(ActionLeft) || KeyPressed(VK_PRIOR) || PadPressed(LeftShoulderPadBit);
    TurnPage((nextPage ? 1 : 0) - (previousPage ? 1 : 0));
    // Compared with the position before both moves, so a refusal stays on screen while the cursor
    // rests on the row it speaks of.
    if (cursor_ != before) refusal_.clear();
    if (MenuConfirmPressed()) return Watch();
    // The evolve key (C unless rebound) and its pad button, which nothing else on the list uses.
    if (ActionPressed(ActionEvolve)) Export();
    return this;
}

// The cursor wraps from the last row to the first and back.
void ReplayListScene::MoveCursor(int rows) {
    const int count = static_cast<int>(listed_.size());
    // The remainder of a negative number is negative in C++, hence the second step: with 5 rows,
    // going up from row 0 gives -1 % 5 = -1, then (-1 + 5) % 5 = 4, the last row.
    cursor_ = ((cursor_ + rows) % count + count) % count;
}

// The cursor keeps its place on the page, or stands on the last row of a shorter last page.
void ReplayListScene::TurnPage(int pages) {
    if (pages == 0) return;
    const int count = static_cast<int>(listed_.size());
    const int pageCount = (count + ReplayRowsPerPage - 1) / ReplayRowsPerPage;
    // Pages stop at both ends instead of wrapping. If a page held 10 rows, 23 replays would make 3
    // pages; turning forward from row 17 aims at 2 * 10 + 7 = 27, which the next line brings back
    // to row 22.
    const int page = std::clamp(Page() + pages, 0, pageCount - 1);
    cursor_ = std::min(page * ReplayRowsPerPage + cursor_ % ReplayRowsPerPage, count - 1);
}

Scenes* ReplayListScene::Watch() {
    const ListedReplay& listed = listed_[static_cast<size_t>(cursor_)];
    Replay replay;
    std::string why;
    try {
        // The file is read whatever its play version, and WatchRefusal then decides on both the
        // read error and the version, so the refusal agrees with what the row says.
        why = ReadReplay(ListedReplayPath(listed), replay, true);
        why = WatchRefusal(why, replay.playVersion);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (!why.empty()) {
        refusal_ = Tr("このリプレイは見られません") + std::string(": ") + why;
        return this;
    }
    // The way back keeps its own copy of the name, not a reference into this scene's list, and the
    // new list uses it to put the cursor on the same replay.
    const std::string fileName = listed.fileName;
    return new ReplayViewerScene(std::move(replay), [fileName] { return new ReplayListScene(fileName); });
}

// A replay that cannot be watched cannot be made into a video either: it is refused in the same line.
void ReplayListScene::Export() {
    const std::optional<ReplaySummary> summary = summaries_->Get(static_cast<size_t>(cursor_));
    // A summary that is not ready yet refuses nothing, so the export begins and the panel is
    // handed the path all the same.
    const std::string refusal = summary ? WatchRefusal(summary->problem, summary->playVersion) : "";
    if (!refusal.empty()) {
        refusal_ = Tr("このリプレイは見られません") + std::string(": ") + refusal;
        return;
    }
    refusal_.clear();
    exportPanel_.Begin(ListedReplayPath(listed_[static_cast<size_t>(cursor_)]));
}

void ReplayListScene::draw() {
    // The fonts are made by the first draw that needs them; a negative handle means not made yet.
    if (titleFont_ < 0) titleFont_ = FontCreate(ListFontFace, TitleSize, -1, -1, -1, -1, 0, -1, -1);
    if (rowFont_ < 0) rowFont_ = FontCreate(ListFontFace, RowSize, -1, -1, -1, -1, 0, -1, -1);
    GfxSetClipArea(0, 0, ScreenWidth, ScreenHeight);
    GfxFillBox(0, 0, ScreenWidth, ScreenHeight, GfxColor(16, 24, 48), 1);
    FontDrawFormat(TitleX, TitleY, White(), titleFont_, "%s", Tr("リプレイ"));
    if (listed_.empty()) {
        FontDrawFormat(RowX, FirstRowY, White(), rowFont_, "%s", Tr("リプレイはまだありません"));
    } else {
        const int pageCount = (static_cast<int>(listed_.size()) + ReplayRowsPerPage - 1) / ReplayRowsPerPage;
        FontDrawFormat(PageX, TitleY, White(), titleFont_, "%d/%d", Page() + 1, pageCount);
        DrawRows();
    }
    if (!refusal_.empty()) FontDrawFormat(RowX, RefusalY, GfxColor(255, 96, 96), rowFont_, "%s", refusal_.c_str());
    if (listed_.empty()) {
        hint_.Draw(Tr("Esc / Back : タイトルへ"), White());
        return;
    }
    FontDrawFormat(KeysX, ExportKeysY, White(), rowFont_, "%s", ExportKeysHint().c_str());
    FontDrawFormat(KeysX, ChooseKeysY, White(), rowFont_, "%s", ChooseKeysHint().c_str());
    hint_.Draw(WatchKeysHint(), White());
    // Drawn last, so that the panel lies over the rows and the key hints.
    exportPanel_.Draw();
}

void ReplayListScene::DrawRows() const {
    const int first = Page() * ReplayRowsPerPage;
    const int last = std::min(first + ReplayRowsPerPage, static_cast<int>(listed_.size()));
    for (int index = first; index < last; ++index) {
        const int y = FirstRowY + (index - first) * RowSpacing;
        const bool chosen = index == cursor_;
        const int colour = chosen ? GfxColor(255, 255, 0) : White();
        if (chosen) FontDrawFormat(CursorMarkX, y, colour, rowFont_, "%s", "▶");
        const ReplayRowColumns row = Row(static_cast<size_t>(index));
        FontDrawFormat(RowX, y, colour, rowFont_, "%s", row.when.c_str());
        FontDrawFormat(WhatX, y, colour, rowFont_, "%s", row.what.c_str());
        // The text's width is taken off the right edge, so lengths of different widths end in
        // line: one 70 pixels wide starts at 820 - 70 = 750.
        const int lengthX = LengthRight - FontTextWidth(rowFont_, row.length.c_str());
        FontDrawFormat(lengthX, y, colour, rowFont_, "%s", row.length.c_str());
        FontDrawFormat(NameX, y, colour, rowFont_, "%s", row.name.c_str());
    }
}
